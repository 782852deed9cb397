/*
 * Reads and sets the current, main and first display devices in gLowMemory, and searches the
 * device chain by rectangle.
 */
#include "core/low_memory/low_memory.h"
#include "imaging/devices/devices.h"
#include "imaging/scopes.h"
#include "support/geometry.h"

namespace hvml::imaging {

DeviceHandle GetCurrentDisplayDevice() { return gLowMemory.currentDevice; }
void SetCurrentDisplayDevice(DeviceHandle device) { gLowMemory.currentDevice = device; }
DeviceHandle ExchangeCurrentDevice(DeviceHandle device) { return std::exchange(gLowMemory.currentDevice, device); }
DeviceHandle GetMainDisplayDevice() { return gLowMemory.mainDevice; }
DeviceHandle GetFirstDisplayDevice() { return gLowMemory.displayDeviceList; }

// Takes a rectangle in global coordinates. Inactive devices do not count, the earlier of two
// equally deep devices wins, and the result is null when none overlaps.
DeviceHandle DeepestDeviceForRect(const Rect* global) {
  DeviceHandle deepest = nullptr;
  for (const DeviceHandle device : DeviceChain()) {
    if (!(*device)->Has(kActiveDeviceBit) || !Overlap((*device)->rect, *global)) continue;
    if (!deepest || MapOf(device).pixelSize > MapOf(deepest).pixelSize) deepest = device;
  }
  return deepest;
}

}  // namespace hvml::imaging
