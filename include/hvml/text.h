// Drawing and measuring text in the current port's font.
#pragma once

#include "hvml/call.h"

namespace hvml {

/// The width in pixels of `count` bytes, starting `first` bytes into `text`.
inline constexpr Call<31, 11, int16_t(const void* text, int16_t first, int16_t count)> MeasureTextWidth;

}  // namespace hvml
