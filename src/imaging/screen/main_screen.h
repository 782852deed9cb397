// The host's screen, as the main device sees it.
#pragma once

#include "hvml/devices.h"
#include "hvml/screen.h"

namespace hvml::imaging {

/// Takes up the start-up flag that allows only GDI, and forgets what a host has supplied.
void ResetScreenAccessChoice();

/// Chooses how the screen is reached, and describes it in a device's map and host record.
void DescribeMainScreen(PixelMapRecord& map, DeviceHostRecord& host);
/// Gives up the device's direct access, if it has any.
void ReleaseScreenAccess(DeviceHostRecord& host);
/// Describes the screen anew in a device, and brings the ports and the windows along.
void SetUpScreenAgain(DeviceHandle device);

Error ReselectScreenAccess(IDirectDraw* directDraw, IDirectDrawSurface* primary, uint32_t flags);
Error GetScreenAccessDirectDraw(IDirectDraw** directDraw);

}  // namespace hvml::imaging
