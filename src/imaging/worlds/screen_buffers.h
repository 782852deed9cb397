// Pixels in a screen's format, without a port or a device of their own.
#pragma once

#include "hvml/offscreen.h"

namespace hvml::imaging {

Error CreateScreenBuffer(const Rect* global, bool purgeable, DeviceHandle* device, PixelMapHandle* map);
Error DisposeScreenBuffer(PixelMapHandle map);

}  // namespace hvml::imaging
