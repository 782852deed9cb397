// The host's events, and what they lead to. A true answer means that the controller has dealt with it.
#pragma once

#include "components/controller/controller.h"

namespace hvml::controller {

Flag HandleEvent(Controller& c, const InputEvent* event);
Error Draw(Controller& c, Port port);
Error Activate(Controller& c, Port port, bool active);
Error Idle(Controller& c);
Flag Key(Controller& c, uint8_t key, uint32_t modifiers);
Flag Click(Controller& c, Port port, Point local, uint32_t ticks, uint32_t modifiers);

bool PressKey(Controller& c, const InputEvent& event);
bool ClickInBar(Controller& c, const InputEvent& event);
bool ClickInMovie(Controller& c, const InputEvent& event);

}  // namespace hvml::controller
