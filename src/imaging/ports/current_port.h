// Each thread's current port.
#pragma once

#include "hvml/ports.h"

namespace hvml::imaging {

/// Null when the calling thread has none.
DrawingPort* CurrentPort();
/// Null also when the current port is a classic one.
ColorDrawingPort* CurrentColorPort();

Error SetCurrentPort(DrawingPort* port);
DrawingPort* GetCurrentPort(DrawingPort** port);

/// Whether the port's pixels start where the screen's do.
bool PortIsOnScreen(const DrawingPort& port);

void ForgetCurrentPorts();

}  // namespace hvml::imaging
