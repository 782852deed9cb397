// The host's screen, as the main device sees it.
#pragma once

#include "hvml/devices.h"

namespace hvml::imaging {

/// Chooses how the screen is reached, and describes it in a device's map and host record.
void DescribeMainScreen(PixelMapRecord& map, DeviceHostRecord& host);

}  // namespace hvml::imaging
