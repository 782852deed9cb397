// Rows of one-bit pixels, the leftmost in the most significant bit of the first byte, read 32 pixels at a time.
#pragma once

#include <cstdint>

namespace hvml {

inline constexpr int kBitWordPixels = 32;

/// The bits of a word from `column` to its end, for any column.
constexpr uint32_t BitsFrom(int column) {
  return column <= 0 ? ~uint32_t{0} : column >= kBitWordPixels ? 0 : ~uint32_t{0} >> column;
}

/// The 32 pixels from `column` on of a row that is `width` pixels long, the first in the top bit. Those outside the
/// row, on either side, are clear, and no byte outside it is read.
inline uint32_t LoadBitWord(const uint8_t* row, int width, int column) {
  const int firstByte = column >> 3;
  uint64_t window = 0;
  for (int byte = firstByte; byte <= firstByte + 4; ++byte) {
    window = window << 8 | (byte >= 0 && byte * 8 < width ? row[byte] : 0);
  }
  return static_cast<uint32_t>(window >> (8 - (column & 7))) & ~BitsFrom(width - column);
}

}  // namespace hvml
