// The host's pointer.
#pragma once

#include "hvml/cursors.h"

namespace hvml::imaging {

void HideHostCursor();
void ShowHostCursor();

void SetToolboxCursor(const CursorRecord* cursor);
void SetColorCursorImage(ColorCursorHandle cursor);
/// The one that was last made from a record, if there is one.
void DestroyToolboxCursor();

}  // namespace hvml::imaging
