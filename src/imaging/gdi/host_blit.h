// Transfers that GDI can do in one call.
#pragma once

#include "imaging/transfer/transfer_request.h"

namespace hvml::imaging {

/// Copies to the current port's window, or between worlds. False if the pixel engine must do the transfer instead.
/// GDI looks only at the bounds of the port's clip, and ignores the port's colours.
bool CopyPixelsToWindow(const PixelTransferRequest& request, const DrawingPort& port);

}  // namespace hvml::imaging
