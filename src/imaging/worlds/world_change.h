/*
 * Declares the call that changes a world, which may replace the world that its first argument
 * points to.
 */
#pragma once

#include "hvml/offscreen.h"

namespace hvml::imaging {

int32_t ChangeOffscreenWorld(OffscreenWorld* world, PixelFormat format, const Rect* bounds, ColorTableHandle colors,
                             DeviceHandle device, uint32_t flags);

}  // namespace hvml::imaging
