#pragma once

#include "hvml/features.h"

namespace hvml::core {

Error RegisterBuiltInSelectors();
void DisposeSelectorRegistry();

Error GetSelectorValue(FourCc selector, int32_t* value);
Error NewSelectorValue(FourCc selector, int32_t value);
Error ReplaceSelectorValue(FourCc selector, int32_t value);
Error SetSelectorValue(FourCc selector, int32_t value);
Error DeleteSelectorValue(FourCc selector);

}  // namespace hvml::core
