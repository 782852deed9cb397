/*
 * Checks scaled and dithered blits against closed formulas, against each other and against small
 * results worked out by hand. ModelGroup tells which source pixels belong to a destination
 * position along one axis, Merged makes one pixel of several, and ModelScaled joins the two for
 * columns and rows. The stepper is also checked alone against ModelGroup, including starts in the
 * middle of a line, where ties may differ.
 */
#include "pixels/axis_stepper.h"
#include "pixels/canvas.h"

namespace hvml::pixels {
namespace {

using Values = std::vector<uint32_t>;

/// The source positions of destination position `d`, when `a` of them map onto `b`: closed forms of the error terms.
SourceGroup ModelGroup(int d, int a, int b) {
  // Enlarging gives each position one source pixel, a division rounded up, less one. With 2 onto 3
  // the positions 0, 1 and 2 take the pixels 0, 0 and 1.
  if (a <= b) return {(a + 2 * a * d + 2 * b - 1) / (2 * b) - 1, 1};
  // The end of one group is the start of the next, so no source pixel is lost or used twice. With
  // 5 onto 2 the ends are 3 and 5, which gives groups of 3 and 2 pixels.
  const auto end = [&](int n) { return (2 * a * n - b) / (2 * b) + 1; };
  // Position 0 needs its own case: integer division rounds -b / (2 * b) to 0, so end(0) would be 1
  // and source pixel 0 would be dropped.
  const int first = d == 0 ? 0 : end(d);
  return {first, end(d + 1) - first};
}

// The list must not be empty. Indexes cannot be averaged, so the largest wins; at one bit a single
// set pixel sets the result. Colours are averaged byte by byte, rounding halves up: 10 and 30 give
// 20, 0 and 255 give 128.
uint32_t Merged(const Values& pixels, bool inColor) {
  if (!inColor || pixels.size() == 1) return *std::max_element(pixels.begin(), pixels.end());
  uint32_t average = 0;
  for (const int shift : {0, 8, 16}) {
    uint32_t sum = 0;
    for (const uint32_t pixel : pixels) sum += pixel >> shift & 255;
    average |= (sum + pixels.size() / 2) / pixels.size() << shift;
  }
  return average;
}

// Each column is merged first and the results then across, and the order shows because each pass
// rounds. A 1 among three 0s in a 2 by 2 block gives 1 this way, but 0 if all four were averaged
// at once.
uint32_t ModelScaled(const Canvas& source, const Rect& from, const Rect& to, int x, int y, int depth) {
  const bool inColor = source.Depth() > 8;
  const SourceGroup columns = ModelGroup(x - to.left, from.Width(), to.Width());
  const SourceGroup rows = ModelGroup(y - to.top, from.Height(), to.Height());
  Values across;
  for (int column = columns.first; column < columns.End(); ++column) {
    Values down;
    for (int row = rows.first; row < rows.End(); ++row) {
      const uint32_t pixel = source.At(from.left + column, from.top + row);
      // Colours are widened to a byte per component before merging, as Merged expects. Indexes
      // stay as they are until one has won.
      down.push_back(inColor ? RgbFor(source.Depth(), pixel) : pixel);
    }
    across.push_back(Merged(down, inColor));
  }
  const uint32_t merged = Merged(across, inColor);
  return PixelFor(depth, inColor ? merged : RgbFor(source.Depth(), merged));
}

TEST_CASE("a chart is enlarged and shrunk between all formats, through a region") {
  const Rect from = {1, 3, 10, 24};
  for (const PixelFormat sourceFormat : kAllFormats) {
    for (const PixelFormat format : kAllFormats) {
      // In turn these enlarge both ways, shrink both ways, shrink the rows while doubling the
      // columns, and stretch the rows with the columns unscaled.
      for (const Rect to : {Rect{1, 5, 14, 42}, Rect{1, 5, 5, 13}, Rect{1, 5, 8, 47}, Rect{1, 5, 12, 26}}) {
        CAPTURE(sourceFormat);
        CAPTURE(format);
        CAPTURE(to);
        Canvas source(sourceFormat, RectOfSize(25, 11), 1);
        Canvas destination(format, RectOfSize(49, 15), 2);
        const Canvas before = destination;
        const Ring ring(destination.bounds, {2, 7, 4, 10});
        Run(JobFor(source, from, destination, to), {ring.View()});
        CHECK(0 == destination.Mismatches([&](int x, int y) {
          // The model covers the whole canvas, so a pixel drawn outside the rectangle or the
          // region is noticed too.
          const bool drawn = Contains(to, PointAt(x, y)) && ring.Has(x, y);
          return drawn ? ModelScaled(source, from, to, x, y, destination.Depth()) : before.At(x, y);
        }));
      }
    }
  }
}

TEST_CASE("a clipped start takes the same source pixels as the whole, except at a tie") {
  for (int a = 1; a < 24; ++a) {
    for (int b = 1; b < 24; ++b) {
      for (int skipped = 0; skipped < b; ++skipped) {
        // A tie is a position whose division in ModelGroup leaves no remainder. Position 0 is
        // never excused, as nothing is skipped there.
        const bool tie = skipped > 0 && (a > b ? 2 * a * skipped - b : a + 2 * a * skipped) % (2 * b) == 0;
        AxisStepper stepper({0, a}, b, skipped, {0, a});
        if (!tie && stepper.Next() != ModelGroup(skipped, a, b)) FAIL_CHECK(a << " onto " << b << " from " << skipped);
      }
    }
  }
  // For these two ties ModelGroup gives {0, 1} and {2, 1}: a clipped start takes the later pixel
  // when enlarging, and one pixel more when shrinking.
  CHECK(AxisStepper({0, 2}, 3, 1, {0, 2}).Next() == SourceGroup{1, 1});
  CHECK(AxisStepper({0, 3}, 2, 1, {0, 3}).Next() == SourceGroup{1, 2});
}

TEST_CASE("a scaled copy cut by the map's edge draws what the same copy cut by a region draws") {
  // An indexed source that shrinks is dithered in colour, however little of it is drawn.
  for (const auto& [format, mode] : {std::pair{kBgra, kModeCopy}, {kIndexed8, kModeDitherFlag}}) {
    for (int a = 1; a <= 6; ++a) {
      Values pixels(a * a);
      // All pixels differ and none overflows: the largest are 36 * 3 = 108 in a component and 35 *
      // 7 = 245 as an index.
      for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = format == kBgra ? (i + 1) * 0x010203 : i * 7;
      Canvas source(format, a, pixels);
      for (int b = 2; b <= 6; ++b) {
        for (int cut = 1; cut < b; ++cut) {
          const Rect shown = RectOfSize(b - cut, b - cut);
          // The map cuts the rect at its start, or at its end.
          for (const Rect to : {RectOf(-cut, -cut, b - cut, b - cut), RectOfSize(b, b)}) {
            CAPTURE(format);
            CAPTURE(a);
            CAPTURE(to);
            Canvas byMap(format, shown);
            Run(JobFor(source, source.bounds, byMap, to, mode));
            // This canvas spans the whole target, so only the region does the cutting. The
            // comparison runs over the smaller canvas, which holds just the shown pixels.
            Canvas byRegion(format, to);
            Run(JobFor(source, source.bounds, byRegion, to, mode), {imaging::RegionView{shown, {}}});
            CHECK(0 == byMap.Mismatches([&](int x, int y) { return byRegion.At(x, y); }));
          }
        }
      }
    }
  }
}

TEST_CASE("a sliver of a scaled image has all the source pixels that belong to it") {
  Canvas source(kBgra, 3, {10, 20, 90, 30, 40, 90, 90, 90, 90});
  Canvas destination(kBgra, 1, {0});
  Run(JobFor(source, source.bounds, destination, RectOfSize(2, 2)));
  // With 3 onto 2 the first group is two pixels each way. The columns 10, 30 and 20, 40 merge to
  // 20 and 30, and those to 25.
  CHECK(destination.At(0, 0) == 25);
  Run(JobFor(source, source.bounds, destination, RectOfSize(40, 40)));
  CHECK(destination.At(0, 0) == 10);
  // The canvas shows the last of 40 positions, which takes source pixel 2 in both directions.
  Run(JobFor(source, source.bounds, destination, {-39, -39, 1, 1}));
  CHECK(destination.At(0, 0) == 90);
}

TEST_CASE("hundreds of rows merge without overflow") {
  // A component adds up to 1000 * 255 = 255000, more than 16 bits can hold.
  Canvas source(kBgra, 1, Values(1000, 0xFFFEFD));
  Canvas destination(kBgra, 1, {0});
  Run(JobFor(source, destination));
  CHECK(destination.At(0, 0) == 0xFFFEFD);
}

TEST_CASE("asking for dithering averages the colours of an indexed source that shrinks") {
  Canvas source(kIndexed1, 2, {0, 1});
  Canvas destination(kBgra, 1, {0});
  Run(JobFor(source, destination, kModeDitherFlag));
  // Without the flag the larger index would win; averaged, white and black give (255 + 0 + 1) / 2
  // = 128, or 0x80.
  CHECK(destination.At(0, 0) == 0x808080);
}

TEST_CASE("dithering onto one bit walks its rows to and fro, and no error crosses a hidden pixel") {
  Canvas source(kBgra, 3, Values(6, 0x808080));
  Canvas destination(kIndexed1, source.bounds);
  Run(JobFor(source, destination, kModeDitherFlag));
  CHECK(destination.Pixels() == Values{0, 1, 0, 1, 0, 1});

  Canvas mask(kIndexed1, 3, {0, 1, 1, 1, 1, 1});
  // The canvas starts all set, so the hidden first pixel must stay 1. The pixel after it comes out
  // 0, where the unmasked row has 1: the dithering begins afresh there.
  Canvas masked(kIndexed1, 3, Values(6, 1));
  BlitJob job = JobFor(source, masked, kModeDitherFlag);
  job.mask = mask.Bits();
  job.requestedMaskRect = mask.bounds;
  Run(job);
  CHECK(masked.Pixels() == Values{1, 0, 1, 0, 1, 0});
}

TEST_CASE("a dithered area has the colour of its source on average") {
  constexpr uint32_t kColor = 0x5A7B34;
  for (const PixelFormat format : {kIndexed4, kIndexed8, kL555}) {
    for (const int mode : {kModeCopy, kModeNotCopy}) {
      CAPTURE(format);
      CAPTURE(mode);
      Canvas source(kBgra, 64, Values(64 * 64, kColor));
      Canvas destination(format, source.bounds);
      Run(JobFor(source, destination, mode | kModeDitherFlag));

      Values colors = destination.Pixels();
      for (uint32_t& color : colors) {
        // The inverted copy is turned back first, within the pixel's own bits, so both modes can
        // be held against the same colour.
        if (mode == kModeNotCopy) color = ~color & (format == kL555 ? 0x7FFF : (1 << DepthOf(format)) - 1);
        color = RgbFor(destination.Depth(), color) & (format == kL555 ? 0xF8F8F8 : 0xFFFFFF);
      }
      const uint32_t average = Merged(colors, true);
      // The components are made signed before subtracting; unsigned, an average just below the
      // colour would wrap to a huge difference.
      for (const int shift : {0, 8, 16}) CHECK(std::abs(int(average >> shift & 255) - int(kColor >> shift & 255)) <= 2);
    }
  }
}

}  // namespace
}  // namespace hvml::pixels
