// Device scale. This library's devices never double their pixels, so the only scale there is is 1.0.
#include "compression/alignment/calls.h"
#include "imaging/devices/devices.h"

namespace hvml::compression {
namespace {

/// The imaging layer's answer for a device that cannot do what it is asked.
constexpr Error kNoDeviceDriver = Error::kDeviceNotIndexed;

/// The main screen is made without a driver of its own, yet it is the device that hosts ask about most.
bool HasDriver(DeviceHandle device) {
  return device && *device && ((*device)->referenceNumber != 0 || device == imaging::GetMainDisplayDevice());
}

}  // namespace

Error DeviceScaleSupported(DeviceHandle device, int16_t, Fixed* scale) {
  if (!HasDriver(device)) return kNoDeviceDriver;
  if (scale) *scale = kFixedOne;
  return Error::kNone;
}

Error GetDeviceScale(DeviceHandle device, Fixed* scale, int16_t* flags) {
  if (!HasDriver(device)) return kNoDeviceDriver;
  if (scale) *scale = kFixedOne;
  if (flags) *flags = 0;
  return Error::kNone;
}

Error SetDeviceScale(DeviceHandle device, Fixed scale) {
  if (!HasDriver(device)) return kNoDeviceDriver;
  return scale == kFixedOne ? Error::kNone : Error::kBadParameter;
}

Error GetDeviceAndBounds(DeviceHandle* device, Rect* bounds) {
  const DeviceHandle current = imaging::GetCurrentDisplayDevice();
  if (device) *device = current;
  if (bounds) *bounds = current ? (*current)->rect : Rect{};
  return Error::kNone;
}

}  // namespace hvml::compression
