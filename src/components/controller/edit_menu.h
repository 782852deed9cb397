// The names and states of the items of a host's edit menu.
#pragma once

#include "components/controller/controller.h"

namespace hvml::controller {

/// What pasting and clearing are called with these modifiers held.
MenuText NameOfPaste(uint32_t modifiers);
MenuText NameOfClear(uint32_t modifiers);

Error SetUpEditMenu(Controller& c, uint32_t modifiers, MenuRecord** menu);
Error GetMenuString(Controller& c, uint32_t modifiers, int16_t item, PString* text);

}  // namespace hvml::controller
