/*
 * Makes styled text out of plain one-bit glyph images and widens 16 x 16 blocks to deeper pixels.
 * The effects along a row read 32 pixels at any position with WordAt and store whole words through
 * RewriteFromLeft or RewriteFromRight; the direction is chosen so that no word is needed again
 * once it has been overwritten. ShadowRun builds a second image out of both smears, while the
 * other effects change the image they are given.
 */
#include "imaging/text/bit_image.h"

#include <cstring>
#include <utility>

#include "support/bit_rows.h"
#include "support/byte_order.h"

namespace hvml::imaging {
namespace {

constexpr int kSlantRows = 16;

int WidthOf(ByteView row) { return static_cast<int>(row.size()) * 8; }

/// The 32 pixels from `x` on. Those outside the row are clear.
uint32_t WordAt(ByteView row, int x) { return LoadBitWord(row.data(), WidthOf(row), x); }

// These two store `wordAt(x)` in each word of a row. A word may depend on those that are stored after it.

void RewriteFromLeft(ByteSpan row, auto wordAt) {
  for (int x = 0; x < WidthOf(row); x += kBitWordPixels) StoreBig<uint32_t>(&row[x / 8], wordAt(x));
}

void RewriteFromRight(ByteSpan row, auto wordAt) {
  for (int x = WidthOf(row) - kBitWordPixels; x >= 0; x -= kBitWordPixels) StoreBig<uint32_t>(&row[x / 8], wordAt(x));
}

// Goes from the bottom up, so that the rows ORed into a row are themselves still unsmeared. With
// `pixels` 2, row 5 takes rows 3 and 4 as they were; from the top down, ink would run on to the
// last row.
void SmearDown(const BitImage& image, int pixels) {
  for (int v = image.bounds.bottom - 1; v > image.bounds.top; --v) {
    for (int above = std::max<int>(v - pixels, image.bounds.top); above < v; ++above) {
      OrPixels(image.Row(above), 0, image.Row(v), 0, WidthOf(image.Row(v)));
    }
  }
}

}  // namespace

void OrPixels(ByteView source, int sourceX, ByteSpan destination, int destinationX, int count) {
  while (count > 0) {
    const int skipped = destinationX & 7;
    const int taken = std::min(count, 8 - skipped);
    // Each pass fills at most the rest of one destination byte. For `destinationX` 13 and `count`
    // 10, the first puts 3 pixels into the low bits of byte 1, the second 7 into the high bits of
    // byte 2. `taken` is at least 1, which keeps the right shift below 32.
    destination[destinationX / 8] |= WordAt(source, sourceX) >> (kBitWordPixels - taken) << (8 - skipped - taken);
    sourceX += taken;
    destinationX += taken;
    count -= taken;
  }
}

void SmearRight(const BitImage& image, int pixels) {
  for (int v = image.bounds.top; v < image.bounds.bottom; ++v) {
    const ByteSpan row = image.Row(v);
    RewriteFromRight(row, [&](int x) {
      uint32_t smeared = 0;
      for (int shift = 0; shift <= pixels; ++shift) smeared |= WordAt(row, x - shift);
      return smeared;
    });
  }
}

void ShearItalic(const BitImage& image, int baseline, int slant) {
  for (int v = image.bounds.top; v < image.bounds.bottom; ++v) {
    const ByteSpan row = image.Row(v);
    // Rows above the baseline move right, the others left. With a slant of 8 and the baseline at
    // 20, row 12 moves 8 * 8 / 16 = 4 pixels right, and row 23 moves 4 * 8 / 16 = 2 left.
    if (v < baseline) {
      RewriteFromRight(row, [&](int x) { return WordAt(row, x - (baseline - v) * slant / kSlantRows); });
    } else {
      RewriteFromLeft(row, [&](int x) { return WordAt(row, x + (v - baseline + 1) * slant / kSlantRows); });
    }
  }
}

void UnderlineRow(const BitImage& image, int v) {
  if (v < image.bounds.top || v >= image.bounds.bottom) return;
  const auto inkNear = [&](int x) {
    uint32_t ink = 0;
    for (int y = std::max<int>(v - 1, image.bounds.top); y < std::min<int>(v + 2, image.bounds.bottom); ++y) {
      ink |= WordAt(image.Row(y), x - 1) | WordAt(image.Row(y), x) | WordAt(image.Row(y), x + 1);
    }
    return ink;
  };
  // Looks a word ahead, so that the line already drawn is not taken for a glyph.
  const ByteSpan row = image.Row(v);
  uint32_t ahead = inkNear(0);
  RewriteFromLeft(row, [&](int x) { return WordAt(row, x) | ~std::exchange(ahead, inkNear(x + kBitWordPixels)); });
}

void ExpandOneBitBlock(const uint8_t* source, void* destination, int depth, bool invert) {
  const ByteView bits(source, kBlockBytes);
  auto* const out = static_cast<uint8_t*>(destination);
  const auto put = [&]<typename Unit>(size_t index, Unit unit) {
    std::memcpy(out + index * sizeof unit, &unit, sizeof unit);
  };
  // Each pixel of a direct depth on its own: black for a set bit, white for a clear one.
  const auto direct = [&]<typename Unit>(Unit white) {
    for (size_t pixel = 0; pixel < bits.size() * 8; ++pixel) {
      const bool set = bits[pixel / 8] >> (7 - pixel % 8) & 1;
      put(pixel, set != invert ? Unit{0} : white);
    }
  };
  switch (depth) {
    case 1: std::memcpy(out, source, kBlockBytes); break;
    case 2:
      for (size_t i = 0; i < bits.size(); ++i) put(i, kBitsToTwoBits[bits[i]]);
      break;
    case 4:
      for (size_t i = 0; i < bits.size(); ++i) put(i, kBitsToFourBits[bits[i]]);
      break;
    case 8:
      for (size_t i = 0; i < bits.size(); ++i) {
        put(2 * i, kNibbleToBytes[bits[i] >> 4]);
        put(2 * i + 1, kNibbleToBytes[bits[i] & 0xF]);
      }
      break;
    case 16: direct(uint16_t{0x7FFF}); break;
    case 24:
    case 32: direct(uint32_t{0xFFFFFF}); break;
    default: break;
  }
}

void ShadowRun(const BitImage& image, const BitImage& outline, int depth) {
  // A lone pixel at column 5, row 5 with depth 1 smears over columns and rows 5 to 7. XOR with the
  // glyph moved one right and one down then clears the pixel at 6, 6 and leaves a ring. Smearing
  // by `depth + 1` keeps the moved glyph inside the smear even at depth 0, so the XOR only clears.
  std::copy_n(image.base, image.rowBytes * image.bounds.Height(), outline.base);
  SmearRight(outline, depth + 1);
  SmearDown(outline, depth + 1);
  for (int v = image.bounds.top + 1; v < image.bounds.bottom; ++v) {
    const ByteSpan row = outline.Row(v);
    RewriteFromLeft(row, [&](int x) { return WordAt(row, x) ^ WordAt(image.Row(v - 1), x - 1); });
  }
}

}  // namespace hvml::imaging
