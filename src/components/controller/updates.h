// Drawing a whole port again.
#pragma once

#include "components/controller/controller.h"

namespace hvml::controller {

void DrawIntoPort(Controller& c, Port port);

/// Draws the controller's share of a window's update region and takes it out. True if nothing is left for the host.
bool ServeUpdate(Controller& c, Port window);
bool MovieWindowNeedsUpdate(const Controller& c);

}  // namespace hvml::controller
