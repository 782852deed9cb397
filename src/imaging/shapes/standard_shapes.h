// The standard routines for lines and shapes. They need a current port, and only ever set the imaging error.
#pragma once

#include "hvml/ports.h"

namespace hvml::imaging {

void PlacePenAt(int16_t h, int16_t v);

void DefaultLineToDrawing(Point to);
void DefaultRectDrawing(DrawingVerb verb, const Rect* rect);
void DefaultOvalDrawing(DrawingVerb verb, const Rect* rect);
void DefaultRoundRectDrawing(DrawingVerb verb, const Rect* rect, int16_t ovalWidth, int16_t ovalHeight);
void DefaultArcDrawing(DrawingVerb verb, const Rect* rect, int16_t startAngle, int16_t arcAngle);
void DefaultPolygonDrawing(DrawingVerb verb, PolygonHandle polygon);
void DefaultRegionDrawing(DrawingVerb verb, RegionHandle region);

}  // namespace hvml::imaging
