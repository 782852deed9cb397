// Making, choosing and destroying offscreen worlds. Each failure is answered and becomes the imaging error.
#pragma once

#include "hvml/offscreen.h"

namespace hvml::imaging {

Error MakeOffscreenWorld(OffscreenWorld* world, PixelFormat format, const Rect* bounds, ColorTableHandle colors,
                         DeviceHandle device, uint32_t flags);
Error MakeOffscreenWorldOnBuffer(OffscreenWorld* world, PixelFormat format, const Rect* bounds, ColorTableHandle colors,
                                 DeviceHandle device, uint32_t flags, void* pixels);
Error MakeOffscreenWorldOnHostBitmap(OffscreenWorld* world, PixelFormat format, const Rect* bounds,
                                     ColorTableHandle colors, DeviceHandle device, uint32_t flags, void* hostBitmap,
                                     void* hostContext);
Error DestroyOffscreenWorld(OffscreenWorld world);

void GetCurrentWorld(ColorDrawingPort** port, DeviceHandle* device);
void SetCurrentWorld(ColorDrawingPort* port, DeviceHandle device);
DeviceHandle GetWorldDisplayDevice(ColorDrawingPort* port);
PixelMapHandle GetWorldPixelMap(ColorDrawingPort* port);

/// Null for anything but a world.
DeviceHandle DeviceOfWorld(const ColorDrawingPort* port);

/// A table of one entry counts as none.
ColorTableHandle UsableWorldColors(ColorTableHandle colors);

/// Gives the world's port this rectangle, and lets all of it be visible.
void SetWorldRect(OffscreenWorld world, const Rect& rect);

}  // namespace hvml::imaging
