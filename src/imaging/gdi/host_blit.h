// Transfers that GDI can do in one call.
#pragma once

#include "imaging/transfer/transfer_request.h"

namespace hvml::imaging {

/// Copies to the current port's window, or between worlds, where GDI can draw what the pixel engine would: within the
/// port's regions and the caller's, and with no colour of the port or of a device's search routines. A copy into a
/// port whose bits routine is its own is left to that routine. False if the pixel engine must do the transfer instead.
bool CopyPixelsToWindow(const PixelTransferRequest& request, const DrawingPort& port);

/// While false, CopyPixelsToWindow leaves every copy to the pixel engine. Tests turn it off to hold the two to each
/// other.
inline bool gGdiMayCopy = true;

/// Wine keeps a copy of each window, which it puts back on the screen by itself, with no message: when the window
/// appears, and wherever GDI has drawn into it (an erase, say). What was drawn into the window straight on the screen
/// is lost then, unless the copy holds it too. This copies the screen's pixels under `area`, in the port's own
/// coordinates, into the window through GDI. Nothing happens unless the port is a window on a screen that is
/// drawn directly.
void CopyScreenIntoWindow(DrawingPort* port, RegionHandle area);

}  // namespace hvml::imaging
