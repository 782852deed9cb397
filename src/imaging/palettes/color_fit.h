// How well a device shows colours. A null device is the current one.
#pragma once

#include "hvml/color.h"

namespace hvml::imaging {

bool FindDeviceMidColor(DeviceHandle device, const RgbColor* first, RgbColor* second);

/// Whether no colour of the table comes out further off than `tolerance`, nor all of them on average further than
/// `averageTolerance`. A distance is the largest difference of one component.
bool ColorTableFitsDevice(DeviceHandle device, ColorTableHandle colors, int tolerance, int averageTolerance);

}  // namespace hvml::imaging
