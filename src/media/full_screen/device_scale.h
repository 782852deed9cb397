// The image compression manager's view of a screen device's scale.
#pragma once

#include "hvml/call.h"
#include "hvml/types.h"

namespace hvml {

inline constexpr Call<3, 90, Error(DeviceHandle device, int16_t depth, Fixed* scale)> DeviceScaleSupported;
inline constexpr Call<3, 91, Error(DeviceHandle device, Fixed* scale, int16_t* flags)> GetDeviceScale;
inline constexpr Call<3, 92, Error(DeviceHandle device, Fixed scale)> SetDeviceScale;

}  // namespace hvml
