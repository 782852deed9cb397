// Where the pixels of an offscreen world live.
#pragma once

#include "hvml/devices.h"

namespace hvml::imaging {

/// Storage that the caller of a world has made. It stays the caller's.
struct CallerStorage {
  void* hostBitmap = nullptr;
  void* hostContext = nullptr;
  void* pixels = nullptr;
};

/// Gives the device's map, which describes them already, its pixels: the caller's, else a DIB section, else a block.
Error SetUpHostPixelStorage(DeviceHandle device, const CallerStorage& caller = {});
/// Leaves the device's map without pixels.
void ReleaseHostPixelStorage(DeviceHandle device);

/// Tells the host that the device's map has a new colour table.
void NoteHostColorsChanged(DeviceHandle device);

}  // namespace hvml::imaging
