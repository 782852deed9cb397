// Making and freeing edit records.
#pragma once

#include "hvml/text_editing.h"

namespace hvml::text_editing {

EditHandle MakeEditRecord(const Rect* destination, const Rect* view);
EditHandle MakeStyledEditRecord(const Rect* destination, const Rect* view);
void DestroyEditRecord(EditHandle edit);

}  // namespace hvml::text_editing
