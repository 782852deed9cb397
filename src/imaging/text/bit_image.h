// One-bit images, and the effects that make styled text out of plain glyphs.
#pragma once

#include "support/bytes.h"
#include "support/geometry.h"

namespace hvml::imaging {

/// The leftmost pixel is a byte's highest bit. The effects need rows of whole 32-bit words.
struct BitImage {
  uint8_t* base;
  int rowBytes;
  Rect bounds;

  static constexpr int RowBytesFor(int width) { return (width + 31) / 32 * 4; }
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

}  // namespace hvml::imaging
