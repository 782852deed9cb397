// What keys and the mouse do to a record.
#pragma once

#include "toolbox/text_editing/editor.h"

namespace hvml::text_editing {

void Select(const Editor& editor, int32_t start, int32_t end);
void PressKey(const Editor& editor, uint8_t key);
void Click(const Editor& editor, Point point, bool extend);

}  // namespace hvml::text_editing
