// Where a rectangle's left edge should go so that codecs can draw it a whole word of screen memory at a time.
#pragma once

#include <cstdint>

namespace hvml::compression {

/// The low bits of a left edge that keep it off a word boundary on a screen of this depth; 0 for no alignment.
int AlignmentMaskForDepth(int depth, uint8_t processorType);

/// What a rectangle that the alignment must move lies on.
struct AlignmentSpan {
  int left;
  int right;
  int mask;         ///< The largest among the screens that the rectangle meets.
  int screenCount;  ///< How many screens it meets.
  int screenRight;  ///< The right edge of the one screen that it meets, when it meets only one.
};

/// How far to move the rectangle horizontally: to the nearer boundary, to the left on a tie, and to the left also when
/// moving right would push it past the right edge of its only screen.
int AlignmentShift(const AlignmentSpan& span);

}  // namespace hvml::compression
