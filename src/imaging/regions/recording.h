// Recording the outlines drawn in a port as a region.
#pragma once

#include "hvml/geometry.h"

namespace hvml::imaging {

// These two need a current port.
void StartRegionCapture();
void FinishRegionCapture(RegionHandle region);

// For the drawing routines, while the current port records a region. Failures become the imaging error.

/// Inversion points, in any order.
void RecordPointsIntoRegion(std::span<const Point> points);
void RecordLineIntoRegion(Point from, Point to);
void RecordRectIntoRegion(const Rect& rect);
void RecordRegionIntoRegion(RegionHandle region);
void RecordPolygonIntoRegion(PolygonHandle polygon);

}  // namespace hvml::imaging
