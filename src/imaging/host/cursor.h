// The host's pointer.
#pragma once

#include "hvml/cursors.h"

namespace hvml::imaging {

void HideHostCursor();
void ShowHostCursor();

}  // namespace hvml::imaging
