// The pixels, the coordinates and the clipping of the current port, which must exist.
#pragma once

#include "hvml/ports.h"

namespace hvml::imaging {

void SetPortBitMap(const BitMapRecord* bits);
void SetPortPixelMap(PixelMapHandle map);
void SetPortSize(int16_t width, int16_t height);
void PlacePortAtGlobal(int16_t h, int16_t v);
void ChangePortOrigin(int16_t h, int16_t v);

void PortPointToGlobal(Point* point);
void GlobalPointToPort(Point* point);
Rect GlobalRectToPort(const Rect& global);

void SetPortClipRegion(RegionHandle region);
void GetPortClipRegion(RegionHandle region);
void ClipPortToRect(const Rect* rect);

}  // namespace hvml::imaging
