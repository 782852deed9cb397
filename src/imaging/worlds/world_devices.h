// The devices of the offscreen worlds, which are not in the device list.
#pragma once

#include "hvml/types.h"

namespace hvml::imaging {

/// The device of a world whose pixels start at `base`, or null.
DeviceHandle FindOffscreenDeviceForBase(const void* base);

Error AddOffscreenDevice(DeviceHandle device);
void RemoveOffscreenDevice(DeviceHandle device);
void ForgetOffscreenDevices();

}  // namespace hvml::imaging
