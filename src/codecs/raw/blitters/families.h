// The families of blitters. Each answers nothing for a pair of formats that it does not serve.
#pragma once

#include "codecs/raw/blitters/walks.h"

namespace hvml::codecs {

/// From one direct format to another.
BlitterSet DirectBlitters(PixelFormat from, PixelFormat to, bool dithers);

/// Onto 8-bit indices or grey.
BlitterSet IndexBlitters(PixelFormat from, PixelFormat to, bool dithers, bool translates);

/// In the alpha modes and the transparent mode, which are drawn at actual size only.
BlitRoutine BlendBlitter(PixelFormat from, PixelFormat to, int mode);

/// The entry of a colour index table for a 5-5-5 colour.
inline uint32_t DitherCellOf(const uint32_t* indexEntries, uint32_t rgb555) {
  return indexEntries[(rgb555 & kRgb555Bits) >> 1];
}

/// Takes the four bytes of a cell in turn along a row, and starts each of four rows on another.
constexpr int RotatingCellByte(int pixelsAfter, int row) {
  constexpr int kStarts[] = {0, 3, 1, 2};
  return (pixelsAfter + kStarts[row & 3]) & 3;
}

/// The rules number a cell's bytes from its last place, but a colour index table keeps its first place, the nearest
/// colour, in the low byte.
constexpr uint8_t IndexInCell(uint32_t cell, int byte) { return static_cast<uint8_t>(cell >> 8 * (3 - byte)); }

}  // namespace hvml::codecs
