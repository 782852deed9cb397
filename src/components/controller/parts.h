// How each part of the bar looks. All of these draw into the current port, with a plain pen.
#pragma once

#include "components/controller/controller.h"

namespace hvml::controller {

void DrawPart(Controller& c, Part part);
void DrawAllParts(Controller& c);

}  // namespace hvml::controller
