// One-bit images, and the effects that make styled text out of plain glyphs.
#pragma once

#include <array>

#include "support/bytes.h"
#include "support/geometry.h"
#include "support/pixel_format.h"

namespace hvml::imaging {

/// The leftmost pixel is a byte's highest bit. The effects need rows of whole 32-bit words.
struct BitImage {
  uint8_t* base;
  int rowBytes;
  Rect bounds;

  static constexpr int RowBytesFor(int width) { return static_cast<int>(PaddedRowBytes(width, 1)); }
  ByteSpan Row(int v) const { return {base + (v - bounds.top) * rowBytes, static_cast<size_t>(rowBytes)}; }
};

/// ORs `count` pixels of one row into another. Both ranges lie inside their rows.
void OrPixels(ByteView source, int sourceX, ByteSpan destination, int destinationX, int count);

/// Every set pixel also sets this many to its right.
void SmearRight(const BitImage& image, int pixels);
/// Slants the rows about the baseline by `slant` pixels in 16 rows.
void ShearItalic(const BitImage& image, int baseline, int slant);
/// Sets row `v` except where that would touch a glyph.
void UnderlineRow(const BitImage& image, int v);
/// Fills `outline`, which has the image's shape, with the glyphs hollowed out and a shadow `depth` pixels deep.
void ShadowRun(const BitImage& image, const BitImage& outline, int depth);

/// Each bit of `bits` widened to `width` equal bits, the leftmost bit still the highest.
template <typename Unit>
constexpr Unit WidenBits(unsigned bits, int count, int width) {
  Unit widened = 0;
  for (int bit = count - 1; bit >= 0; --bit)
    widened = widened << width | (bits >> bit & 1 ? (Unit{1} << width) - 1 : 0);
  return widened;
}

template <typename Unit, int kCount, int kWidth>
constexpr auto kWidenedBits = [] {
  std::array<Unit, 1 << kCount> table{};
  for (unsigned bits = 0; bits < table.size(); ++bits) table[bits] = WidenBits<Unit>(bits, kCount, kWidth);
  return table;
}();

/// A byte of one-bit pixels as 2-bit pixels, and as 4-bit ones; four one-bit pixels as bytes of 0 or 0xFF.
inline constexpr auto& kBitsToTwoBits = kWidenedBits<uint16_t, 8, 2>;
inline constexpr auto& kBitsToFourBits = kWidenedBits<uint32_t, 8, 4>;
inline constexpr auto& kNibbleToBytes = kWidenedBits<uint32_t, 4, 8>;

/// The side of a one-bit block, and the bytes of its image: rows of two bytes.
inline constexpr int kBlockSide = 16;
inline constexpr size_t kBlockBytes = kBlockSide * kBlockSide / 8;

/// Widens a 16 x 16 one-bit image to `depth` bits a pixel, written as numbers of the host: units of 16 bits for depths
/// 2 and 16, of 32 bits for the others, row after row. From 16 bits on, a set pixel is 0 and a clear one white, or
/// the other way round with `invert`. Other depths write nothing.
void ExpandOneBitBlock(const uint8_t* source, void* destination, int depth, bool invert);

}  // namespace hvml::imaging
