/*
 * Declares the loop that calls a drawing routine per device group.
 */
#pragma once

#include "hvml/devices.h"

namespace hvml::imaging {

void ForEachScreenDevice(RegionHandle region, DeviceLoopRoutine* routine, void* context, uint32_t flags);

}  // namespace hvml::imaging
