// Polygons, and their recording from the lines drawn in the current port.
#pragma once

#include "hvml/geometry.h"

namespace hvml::imaging {

/// The points that the polygon's block really holds, whatever its size field claims.
std::span<Point> PointsOf(PolygonHandle polygon);

void DisposePolygonHandle(PolygonHandle polygon);
void OffsetPolygonBy(PolygonHandle polygon, int16_t dh, int16_t dv);
void MapPolygonBetweenRects(PolygonHandle polygon, const Rect* from, const Rect* to);

// These three need a current port.

PolygonHandle StartPolygonCapture();
Error FinishPolygonCapture();
/// Adds the end of a line from the pen, and before the first one the pen's location too.
void RecordLineIntoPolygon(Point to);

}  // namespace hvml::imaging
