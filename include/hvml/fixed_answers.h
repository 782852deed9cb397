// What remains of the managers that have no work on this platform.
//
// The calls of descriptors (manager 9), help tips (10) and drag and drop (13), and of managers 26, 34, 35 and 41,
// answer zero and do nothing, except those here, the mouse test of hvml/drag_and_drop.h and the script values of
// hvml/text_fitting.h.
#pragma once

#include "hvml/call.h"

namespace hvml {

/// The high 16 bits.
inline constexpr Call<41, 10, int16_t(int32_t word)> HighHalfOfWord;
/// The low 16 bits.
inline constexpr Call<41, 11, int16_t(int32_t word)> LowHalfOfWord;
/// Stores 0 in `*result`, which must be given.
inline constexpr Call<35, 1, void(Word, int16_t* result)> StoreZeroResult;
/// Always true: the binding to Windows has one mode.
inline constexpr Call<29, 16, bool()> IsBindingModeZero;

}  // namespace hvml
