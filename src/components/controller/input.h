// The mouse, the keys and the time as they are now. The controller reads them nowhere else.
#pragma once

#include "hvml/types.h"

namespace hvml::controller {

bool ButtonIsDown();
/// In the port's coordinates.
Point MouseIn(ColorDrawingPort* port);
/// EventModifiers.
uint32_t CurrentModifiers();

bool HasDragService();

uint32_t Ticks();
void Wait(int ticks);

}  // namespace hvml::controller
