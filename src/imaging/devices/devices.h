// Display devices, for the imaging layer itself: these only ever set the imaging error.
#pragma once

#include "hvml/devices.h"

namespace hvml::imaging {

DeviceHandle GetCurrentDisplayDevice();
void SetCurrentDisplayDevice(DeviceHandle device);
DeviceHandle GetMainDisplayDevice();
DeviceHandle GetFirstDisplayDevice();
DeviceHandle DeepestDeviceForRect(const Rect* global);

DeviceHandle AllocDisplayDevice(int16_t referenceNumber, int32_t mode);
void MakeDisplayDevice(int16_t referenceNumber, int32_t mode, DeviceHandle device);
void DestroyDisplayDevice(DeviceHandle device);

inline PixelMapRecord& MapOf(DeviceHandle device) { return **(*device)->pixelMap; }

/// A device and those linked behind it: `for (DeviceHandle device : DeviceChain())`.
class DeviceChain {
 public:
  explicit DeviceChain(DeviceHandle first = GetFirstDisplayDevice()) : device_(first) {}

  DeviceChain begin() const { return *this; }
  DeviceChain end() const { return DeviceChain(nullptr); }
  DeviceHandle operator*() const { return device_; }
  void operator++() { device_ = (*device_)->next; }
  friend bool operator==(DeviceChain, DeviceChain) = default;

 private:
  DeviceHandle device_;
};

}  // namespace hvml::imaging
