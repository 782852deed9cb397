// The devices of the offscreen worlds, which are not in the device list.
#pragma once

#include "imaging/host/pixel_storage.h"
#include "support/result.h"

namespace hvml::imaging {

/// What the pixels of a world are to be.
struct WorldLayout {
  Rect rect;
  PixelFormat format;
  int depth;
  /// Lends its inverse resolution, and its colours where there are no others.
  DeviceHandle model;
  /// To be copied; null for the standard ones.
  ColorTableHandle colors;
};

/// A device with pixels.
Result<DeviceHandle> MakeWorldDevice(const WorldLayout& layout, const CallerStorage& storage);
void DestroyWorldDevice(DeviceHandle device);

/// Replaces the device's colour table and inverse table by those that the layout asks for.
Error SetWorldDeviceColors(DeviceHandle device, const WorldLayout& layout);
/// The seed of the colour table that a world has if it is given none: the id of the standard table of an indexed
/// depth, or the bits of colour in a direct pixel.
int32_t StandardSeedOf(int depth);

/// The device of a world whose pixels start at `base`, or null.
DeviceHandle FindOffscreenDeviceForBase(const void* base);

void ForgetOffscreenDevices();

}  // namespace hvml::imaging
