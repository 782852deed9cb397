// The list of the ports that have been opened and not yet closed.
#pragma once

#include "hvml/ports.h"

namespace hvml::imaging {

/// Makes the empty list, unless there is one.
void MakePortList();

/// Good until a port is next opened or closed.
std::span<DrawingPort*> OpenPorts();

/// A port is listed once, however often it is added.
Error AddOpenPort(DrawingPort* port);
void RemoveOpenPort(DrawingPort* port);

}  // namespace hvml::imaging
