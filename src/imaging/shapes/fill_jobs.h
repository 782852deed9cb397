// Shapes on their way from the current port to the pixel engine.
//
// Each of these draws on the current device only, whatever the pen's visibility, and records nothing. Failures become
// the imaging error.
#pragma once

#include "hvml/ports.h"
#include "pixels/ovals.h"

namespace hvml::imaging {

/// Only the part inside `region`, if there is one.
void FillRectOnDevice(DrawingVerb verb, const Rect& rect, RegionHandle region = nullptr);
void DrawLineOnDevice(Point from, Point to, Point penSize);
void DrawOvalOnDevice(DrawingVerb verb, const pixels::RoundedRect& shape, pixels::Arc arc);
void FillPolygonOnDevice(DrawingVerb verb, const Rect& bounds, std::span<const Point> points);

}  // namespace hvml::imaging
