/*
 * Transfers are run between small canvases and their results held against pixels worked out
 * separately. Most tests fill canvases with seeded noise or short lists of pixels, build a job
 * with JobFor, alter it where needed and pass it to Run. The expected pixel comes from Converted,
 * from a transfer between two separate canvases, or from literal values. Where a transfer covers
 * only part of a noisy map, a copy taken beforehand tells what the other pixels must still be.
 */
#include "pixels/canvas.h"

namespace hvml::pixels {
namespace {

uint32_t Converted(const Canvas& source, int x, int y, const Canvas& destination) {
  const uint32_t pixel = source.At(x, y);
  // At equal depth the pixel must arrive as it is, without a detour through a colour; Mismatches
  // then ignores the bits that the destination cannot keep.
  if (source.Depth() == destination.Depth()) return pixel;
  // A direct pixel meets the one-bit threshold in its own precision.
  if (source.Depth() == 16 && destination.Depth() == 1) return PixelFor(1, Widen555(pixel) & 0xF8F8F8);
  // Every other pair goes through a 24-bit colour: the 5-5-5 pixel 0x7C00 becomes 0xFF0000 and, at
  // depth 8, index 31.
  return PixelFor(destination.Depth(), RgbFor(source.Depth(), pixel));
}

TEST_CASE("a chart goes from every format to every format, plainly and through regions and a mask") {
  // Both rings are in the destination's coordinates. The first ends at row 17 and the second at
  // row 16, so together they also cut off the last two rows of the area.
  const Ring ring({11, 22, 17, 90}, {13, 31, 15, 58});
  const Ring other({0, 0, 16, 200}, {12, 70, 14, 73});
  Canvas mask(kIndexed1, {0, 0, 9, 83}, 3);

  for (const PixelFormat from : kAllFormats) {
    for (const PixelFormat to : kAllFormats) {
      // At one bit per pixel the source starts at bit 1 of its row and the destination at bit 1, 4
      // or 9: aligned, out of step, and aligned again a byte further on. Shift 3 also brings in
      // the mask and the regions.
      for (const int shift : {0, 3, 8}) {
        CAPTURE(from);
        CAPTURE(to);
        CAPTURE(shift);
        const bool masked = shift == 3;
        Canvas source(from, {-4, -9, 6, 76}, 1);
        Canvas destination(to, {10, 20, 19, 107}, 2);
        const Canvas before = destination;
        // This rectangle, the area and the mask's rectangle are all 75 by 7, so nothing is scaled.
        const Rect sourceRect = {-3, -8, 4, 67};
        const Rect area = RectOf(11, 21 + shift, 18, 96 + shift);

        BlitJob job = JobFor(source, sourceRect, destination, area);
        if (masked) {
          job.mask = mask.Bits();
          job.requestedMaskRect = {1, 6, 8, 81};
          Run(job, {ring.View(), other.View()});
        } else {
          Run(job);
        }

        CHECK(0 == destination.Mismatches([&](int x, int y) {
          const int dx = x - area.left;
          const int dy = y - area.top;
          bool drawn = Contains(area, PointAt(x, y));
          // The mask's rectangle starts at column 6 and row 1, hence the offsets; a set bit lets
          // the source through.
          if (masked) drawn = drawn && ring.Has(x, y) && other.Has(x, y) && mask.At(6 + dx, 1 + dy);
          return drawn ? Converted(source, sourceRect.left + dx, sourceRect.top + dy, destination) : before.At(x, y);
        }));
      }
    }
  }
}

TEST_CASE("packed pixels are copied at every alignment and length") {
  // The furthest start, 8, plus the greatest width, 40, is exactly 48, so no transfer is clipped.
  Canvas source(kIndexed1, RectOfSize(48, 1), 5);
  int wrong = 0;
  for (int from = 0; from < 9; ++from) {
    for (int to = 0; to < 9; ++to) {
      for (int width = 1; width <= 40; ++width) {
        Canvas destination(kIndexed1, source.bounds, 6);
        const Canvas before = destination;
        Run(JobFor(source, RectOf(0, from, 1, from + width), destination, RectOf(0, to, 1, to + width)));
        wrong += destination.Mismatches(
            [&](int x, int y) { return x >= to && x < to + width ? source.At(x - to + from, y) : before.At(x, y); });
      }
    }
  }
  CHECK(wrong == 0);
}

TEST_CASE("a copy within one map equals a copy from a second one, in every direction and through a hole") {
  const Rect bounds = RectOfSize(601, 12);
  const Rect from = {2, 9, 10, 590};
  const Ring ring({1, 1, 12, 600}, {4, 300, 7, 302});
  for (const PixelFormat format : {kIndexed1, kIndexed4, kIndexed8, kL555, kBgr, kBgra}) {
    for (const int mode : {kModeCopy, kModeXor}) {
      for (const Point move : {Point{0, 5}, {0, -5}, {2, 0}, {-2, 0}, {1, -3}, {-1, 3}, {0, 8}}) {
        CAPTURE(format);
        CAPTURE(mode);
        CAPTURE(move);
        Canvas scrolled(format, bounds);
        // All three canvases start with the same noise. The run from `source` to `expected` cannot
        // overwrite pixels that it has yet to read, so it gives the answer for the run within
        // `scrolled`.
        Canvas source = scrolled;
        Canvas expected = scrolled;
        Run(JobFor(source, from, expected, Offset(from, move.h, move.v), mode), {ring.View()});
        Run(JobFor(scrolled, from, scrolled, Offset(from, move.h, move.v), mode), {ring.View()});
        CHECK(scrolled.bytes == expected.bytes);
        // Without this, a transfer that drew nothing in either run would pass.
        CHECK(scrolled.bytes != source.bytes);
      }
    }
  }
}

TEST_CASE("rectangles that hang over their maps shrink together") {
  Canvas source(kIndexed8, 3, {1, 2, 3, 4, 5, 6});
  Canvas destination(kIndexed8, 5, std::vector<uint32_t>(10, 9));

  SUBCASE("the source") {
    // Of five columns and two rows asked for, the source has columns 0 to 2 and row 1. The
    // destination loses the same edges, so 4, 5, 6 land at columns 1 to 3 of its first row.
    Run(JobFor(source, {1, -1, 3, 4}, destination, destination.bounds));
    CHECK(destination.Pixels() == std::vector<uint32_t>{9, 4, 5, 6, 9, 9, 9, 9, 9, 9});
  }
  SUBCASE("the destination") {
    // The upper row and the last column fall outside, which leaves 4 and 5 of the source's second
    // row.
    Run(JobFor(source, source.bounds, destination, {-1, 3, 1, 6}));
    CHECK(destination.Pixels() == std::vector<uint32_t>{9, 9, 9, 4, 5, 9, 9, 9, 9, 9});
  }
  SUBCASE("the mask") {
    Canvas mask(kIndexed1, 2, {1, 1});
    BlitJob job = JobFor(source, source.bounds, destination, source.bounds);
    job.mask = mask.Bits();
    // The mask has only row 0 and columns 0 and 1, which are the second and third columns of the
    // transfer: 2 and 3 are drawn.
    job.requestedMaskRect = {0, -1, 2, 2};
    Run(job);
    CHECK(destination.Pixels() == std::vector<uint32_t>{9, 2, 3, 9, 9, 9, 9, 9, 9, 9});
  }
  SUBCASE("bounds that are wider than the rows") {
    // Only the bounds grow. A row still has three bytes, so columns 3 and 4 must stay undrawn
    // although the bounds would allow them.
    source.bounds.right = 100;
    Run(JobFor(source, destination.bounds, destination, destination.bounds));
    CHECK(destination.Pixels() == std::vector<uint32_t>{1, 2, 3, 9, 9, 4, 5, 6, 9, 9});
  }
}

TEST_CASE("a deep or scaled mask lets the source through where it is dark") {
  Canvas source(kIndexed8, 4, {1, 2, 3, 4});
  const auto through = [&](Canvas mask) {
    Canvas destination(kIndexed8, 4, {9, 9, 9, 9});
    BlitJob job = JobFor(source, destination);
    job.mask = mask.Bits();
    // The whole mask is stretched over the four source pixels, so in the last check each of its
    // two pixels decides for two of them.
    job.requestedMaskRect = mask.bounds;
    Run(job);
    return destination.Pixels();
  };
  CHECK(through({kBgra, 4, {0, 0x7F7F7F, 0x808080, 0xFFFFFF}}) == std::vector<uint32_t>{1, 2, 9, 9});
  CHECK(through({kIndexed8, 4, {0, 255, 0, 255}}) == std::vector<uint32_t>{9, 2, 9, 4});
  CHECK(through({kIndexed1, 2, {0, 1}}) == std::vector<uint32_t>{9, 9, 3, 4});
}

TEST_CASE("5-6-5 green gains a copy of its lowest bit, but a copy in the same format keeps all six") {
  // Green 0x10 is 2 in five bits and 000100 in six; green 0x08 is 1 and becomes 000011, which is
  // 0x0060 with the low byte first.
  Canvas white(kBgra, 3, {0xFFFFFF, 0x001000, 0x000800});
  Canvas converted(kL565, white.bounds);
  Run(JobFor(white, converted));
  CHECK(converted.bytes == Bytes{0xFF, 0xFF, 0x80, 0x00, 0x60, 0x00});

  Canvas noise(kL565, white.bounds, 7);
  Run(JobFor(noise, converted));
  // Bytes are compared because At drops the lowest green bit and would not notice its loss.
  CHECK(converted.bytes == noise.bytes);
}

TEST_CASE("a 24-bit row that is no multiple of 3 bytes long is read and written where its pixels lie") {
  constexpr int kRowBytes = 32;  // Ten pixels and two bytes of padding.
  constexpr uint8_t kPadding = 0xEE;
  const Rect bounds = RectOf(5, 7, 8, 17);
  Bytes stored(kRowBytes * bounds.Height(), kPadding);
  for (int y = 0; y < bounds.Height(); ++y) {
    for (int x = 0; x < bounds.Width(); ++x) {
      // Each pixel holds its own column and row, so one read from the wrong place shows. Stepping
      // ten pixels instead of 32 bytes would start the second row two bytes early.
      const uint8_t rgb[] = {static_cast<uint8_t>(x), static_cast<uint8_t>(y), 0x55};
      std::copy_n(rgb, 3, &stored[y * kRowBytes + 3 * x]);
    }
  }
  const auto expected = [&](int x, int y) { return uint32_t(x - bounds.left) << 16 | (y - bounds.top) << 8 | 0x55; };
  const BlitBitsDescription packed = DescribePixels(stored.data(), kRowBytes, bounds, kRgb);

  Canvas read(kBgra, bounds);
  BlitJob job = JobFor(read, read);
  job.source = packed;
  Run(job);
  CHECK(0 == read.Mismatches(expected, 0xFFFFFF));

  const Bytes before = stored;
  // With the pixels wiped, equality with `before` shows both that each pixel was written back and
  // that the padding kept its value.
  std::ranges::fill(stored, kPadding);
  job = JobFor(read, read);
  job.destination = packed;
  Run(job);
  CHECK(stored == before);
}

TEST_CASE("direct pixels go to a grey device by brightness, and through its search routines when it has some") {
  Canvas source(kBgra, 3, {0xFF0000, 0x00FF00, 0x00FF00});
  Canvas destination(kIndexed8, source.bounds);
  BlitJob job = JobFor(source, destination);

  uint8_t levels[256];
  // The table runs backwards, like the palette. Pure red has brightness 5 * 255 / 16 = 79 and pure
  // green 9 * 255 / 16 = 143, so the pixels are 255 less these.
  for (int level = 0; level < 256; ++level) levels[level] = 255 - level;
  job.device.inverse.grayLevels = levels;
  Run(job);
  CHECK(destination.Pixels() == std::vector<uint32_t>{255 - 79, 255 - 143, 255 - 143});

  // The grey table is still set, so 7 and 8 can only come from `pixelOf`, which must see red
  // widened to 0xFFFF.
  job.device.hasSearchRoutines = true;
  job.device.pixelOf = [](RgbColor color) -> uint32_t { return color.red == 0xFFFF ? 7 : 8; };
  Run(job);
  CHECK(destination.Pixels() == std::vector<uint32_t>{7, 8, 8});
}

}  // namespace
}  // namespace hvml::pixels
