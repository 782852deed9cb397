// The feature registry: whether a facility is present, and its version or attributes as one 32-bit value. Any thread
// may use it at any time, a task routine's included.
#pragma once

#include "hvml/call.h"

namespace hvml {

/// kUnknownFeature, with a value of 0, when nothing has registered the selector.
inline constexpr Call<17, 1, Error(FourCc selector, int32_t* value)> GetSelectorValue;
/// kDuplicateFeature when the selector is registered already.
inline constexpr Call<17, 4, Error(FourCc selector, int32_t value)> NewSelectorValue;
/// kUnknownFeature when the selector is not registered.
inline constexpr Call<17, 5, Error(FourCc selector, int32_t value)> ReplaceSelectorValue;
/// Registers or replaces.
inline constexpr Call<17, 6, Error(FourCc selector, int32_t value)> SetSelectorValue;
/// Forgets the selector's value. kUnknownFeature for one that is not set.
inline constexpr Call<17, 7, Error(FourCc selector)> DeleteSelectorValue;

}  // namespace hvml
