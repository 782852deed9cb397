// The record that ties a device to the host's objects.
#pragma once

#include "hvml/devices.h"

namespace hvml::imaging {

/// A locked record with its two locks, each a CriticalSection; null when there is no room.
DeviceHostRecord** AllocDeviceHostRecord();
/// Waits until no other thread works on the device's pixels. A null record is ignored.
void ReleaseDeviceHostRecord(DeviceHostRecord** host);

/// The record of the device that the map's extension names; null if the map, or any link on the way, is.
DeviceHostRecord* HostRecordOf(const PixelMapRecord* map);

}  // namespace hvml::imaging
