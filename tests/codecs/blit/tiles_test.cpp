/*
 * Tests the tile routines directly on small buffers: copying under a mask, filling, converting
 * indices through a table, and laying an overlay over indices. Each test compares the complete
 * destination, so bytes written outside the expected pixels fail it too.
 */
#include "codecs/blit/tiles.h"

#include "harness/test.h"
#include "support/geometry.h"

namespace hvml::codecs {
namespace {

TEST_CASE("exactly the marked tiles are drawn, cut to the image whatever the mask says") {
  constexpr int kWidth = 100;
  constexpr int kHeight = 40;
  // A 100 by 40 image has 7 columns and 3 rows of 16-pixel tiles. The first word marks columns 0
  // and 6, the third marks columns beyond the image, and the fourth is a whole row below it.
  const uint32_t rows[] = {0x82000000, 0, 0x7FFFFFFF, 0xFFFFFFFF};
  Bytes source(kWidth * 3 * kHeight);
  // The bytes run from 1 to 251 and are never 0, so a copied byte cannot pass for an untouched
  // one.
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i % 251 + 1);

  Bytes drawn(source.size());
  CopyTiles({{drawn.data(), kWidth * 3}, 3, RectOfSize(kWidth, kHeight), TileMask{16, rows}},
            {source.data(), kWidth * 3});

  Bytes expected(source.size());
  for (size_t i = 0; i < source.size(); ++i) {
    const size_t x = i / 3 % kWidth;
    const size_t y = i / 3 / kWidth;
    // Moves the tile's bit to the top and then down to bit 0. For x = 99 the column is 6, and
    // 0x82000000 << 6 leaves 0x80000000, so the tile is marked.
    if (rows[y / 16] << x / 16 >> 31) expected[i] = source[i];
  }
  CHECK(drawn == expected);
}

TEST_CASE("a fill is stored in the destination's own format") {
  using enum PixelFormat;
  const struct {
    PixelFormat format;
    uint32_t value;
    Bytes expected;
  } cases[] = {
      {kIndexed8, 7, {7, 7}},
      {kB555, 0x03E1, {0x03, 0xE1, 0x03, 0xE1}},
      {kL565, 0x03E0, {0xE0, 0x07, 0xE0, 0x07}},
      {kRgb, 0x010203, {1, 2, 3, 1, 2, 3}},
      {kAbgr, 0x010203, {0, 3, 2, 1, 0, 3, 2, 1}},
  };
  for (const auto& c : cases) {
    Bytes drawn(c.expected.size());
    // There is a single row, so a row stride of 0 is enough. The kL565 case shows 5-bit green 31
    // in 0x03E0 widened to 63, giving 0x07E0 with its low byte first.
    FillTiles({{drawn.data(), 0}, DepthOf(c.format) / 8, RectOfSize(2, 1)}, StoredFillValue(c.format, c.value));
    CHECK(drawn == c.expected);
  }
}

TEST_CASE("indices are converted through the table, or shown where the overlay is clear") {
  const uint8_t indices[] = {1, 0};
  const uint32_t entries[] = {0xAAAA0102, 0xBBBB0304};
  Bytes drawn(4);
  // Index 1 picks 0xBBBB0304, and two-byte pixels take its low half, high byte first.
  ConvertTiles({{drawn.data(), 0}, 2, RectOfSize(2, 1)}, PixelFormat::kB555, {indices, 0}, entries);
  CHECK(drawn == Bytes{3, 4, 1, 2});

  const uint8_t overlay[] = {0, 9};
  CompositeTiles({{drawn.data(), 0}, 1, RectOfSize(2, 1)}, {indices, 0}, {overlay, 0});
  // The first overlay byte is 0, so index 1 shows through; the second is 9 and covers. The last
  // two bytes remain from the conversion above.
  CHECK(drawn == Bytes{1, 9, 1, 2});
}

}  // namespace
}  // namespace hvml::codecs
