// Locking and purging pixels that live in a handle. Those of any other map stay as they are.
#pragma once

#include "hvml/offscreen.h"

namespace hvml::imaging {

/// The handle that holds the map's pixels, locked or not; null if none does.
Handle StorageOf(PixelMapHandle map);

bool LockWorldPixels(PixelMapHandle map);
void UnlockWorldPixels(PixelMapHandle map);
void AllowWorldPixelsPurge(PixelMapHandle map);
void ForbidWorldPixelsPurge(PixelMapHandle map);
uint8_t GetWorldPixelsState(PixelMapHandle map);
void SetWorldPixelsState(PixelMapHandle map, uint8_t state);
uint8_t* GetWorldPixelsAddress(PixelMapHandle map);
bool WorldPixelsAreHostMemory(PixelMapHandle map);

}  // namespace hvml::imaging
