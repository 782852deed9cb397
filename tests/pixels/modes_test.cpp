/*
 * Blits small canvases in many formats and modes and compares the pixels with a plain model or
 * with values worked out by hand. A job comes from JobFor, gets its colours or weights, and only
 * then goes to Run. Where a model needs the old destination, it reads a copy taken before the
 * blit, because Run has drawn over the canvas by the time the model is asked. The last case draws
 * nothing and asks ResolveBlitMode directly.
 */
#include "pixels/canvas.h"
#include "pixels/transfer_mode.h"

namespace hvml::pixels {
namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
// The order is top, left, bottom, right, so this is 3 rows of 301 pixels. As 301 is no multiple of
// 8, a row of one-bit pixels ends inside a byte.
constexpr Rect kBounds = {0, 0, 3, 301};

// The job's mode and destination must be set before this is called: the pixels are made for the
// destination's depth, and colorize is derived from the mode and both colours.
void SetColors(BlitJob& job, uint32_t fore, uint32_t back) {
  job.foreColor = ColorOf(fore);
  job.backColor = ColorOf(back);
  job.forePixel = PixelFor(job.destination.depth, fore);
  job.backPixel = PixelFor(job.destination.depth, back);
  job.colorize = NeedsColorizing(job.mode, job.foreColor, job.backColor);
}

// The bits that a comparison looks at. The top byte of a 32-bit pixel and the top bit of a 16-bit
// one are left out; at depth 4 the mask is 15, the whole pixel.
uint32_t ColorBits(int depth) { return depth == 32 ? 0xFFFFFF : depth == 16 ? 0x7FFF : (1 << depth) - 1; }

Canvas BlackAndWhiteNoise(PixelFormat format) {
  const Canvas noise(kIndexed1, kBounds, 4);
  std::vector<uint32_t> pixels = noise.Pixels();
  // A set bit becomes black and a clear one white, so every format gets the same picture.
  for (uint32_t& pixel : pixels) pixel = PixelFor(std::min(DepthOf(format), 32), pixel ? 0 : kWhite);
  return {format, kBounds.Width(), pixels};
}

TEST_CASE("the boolean modes paint, invert or leave each pixel alike at all depths") {
  for (const PixelFormat from : {kIndexed1, kIndexed4, kIndexed8, kL555, kBgra}) {
    for (const PixelFormat to : {kIndexed1, kIndexed2, kIndexed8, kB555, kL565, kRgb, kRgba}) {
      for (int mode = kModeCopy; mode <= kModeNotBic; ++mode) {
        for (const int variant : {0, 1, 2, 3}) {
          // Bit 0 of the variant tints and bit 1 doubles the width, so variant 3 does both.
          const bool tinted = variant & 1;
          const int scale = variant & 2 ? 2 : 1;
          CAPTURE(from);
          CAPTURE(to);
          CAPTURE(mode);
          CAPTURE(variant);
          Canvas source = BlackAndWhiteNoise(from);
          // Only the width is scaled, which is why the model divides x but not y.
          Canvas destination(to, RectOfSize(kBounds.Width() * scale, kBounds.Height()), 2);
          const Canvas before = destination;
          const int depth = destination.Depth();
          BlitJob job = JobFor(source, destination, mode);
          // One bit has no red or blue, so there the tint swaps black and white instead.
          if (tinted) SetColors(job, depth == 1 ? kWhite : 0xFF0000, depth == 1 ? 0 : 0x0000FF);
          Run(job);

          const auto expected = [&](int x, int y) {
            const bool isBlack = RgbFor(source.Depth(), source.At(x / scale, y)) == 0;
            // A black pixel acts in a plain mode, a white one in an inverted mode.
            const bool acts = isBlack != ((mode & kModeInvertedFlag) != 0);
            const uint32_t old = before.At(x, y);
            switch (mode & ~kModeInvertedFlag) {
              case kModeCopy: return acts ? job.forePixel : job.backPixel;
              case kModeOr: return acts ? job.forePixel : old;
              // This also flips the bits above the colour, which ColorBits keeps out of the
              // comparison.
              case kModeXor: return acts ? ~old : old;
              default: return acts ? job.backPixel : old;
            }
          };
          CHECK(destination.Mismatches(expected, ColorBits(depth)) == 0);
        }
      }
    }
  }
}

// Weights have 16 bits and are cut to the component's size to serve as a limit: 0xC000 gives 24 at
// 5 bits and 192 at 8. The pinning modes stop at that limit, while the "over" modes wrap: at 5
// bits 20 + 20 gives 8, and 3 - 5 gives 30.
int ModelComponent(int mode, int s, int d, int weight, int bits) {
  const int limit = weight >> (16 - bits);
  const int largest = (1 << bits) - 1;
  switch (mode) {
    case kModeBlend: return (s * weight + d * (0x10000 - weight)) >> 16;
    case kModeAddPin: return std::min(s + d, limit);
    case kModeAddOver: return (s + d) & largest;
    case kModeSubtractPin: return std::max(d - s, limit);
    case kModeMax: return std::max(s, d);
    case kModeSubtractOver: return (d - s) & largest;
    default: return std::min(s, d);
  }
}

// Takes the components apart, so that no carry or borrow passes from one to the next. Red is at
// place 2: it starts at bit 10 with 5-bit components and at bit 16 with 8-bit ones.
uint32_t ModelColor(int mode, uint32_t s, uint32_t d, RgbColor weights, int bits) {
  const auto part = [&](int place, int weight) {
    const int largest = (1 << bits) - 1;
    return ModelComponent(mode, s >> place * bits & largest, d >> place * bits & largest, weight, bits) << place * bits;
  };
  return part(2, weights.red) | part(1, weights.green) | part(0, weights.blue);
}

TEST_CASE("the arithmetic modes work on each component by itself") {
  for (const PixelFormat from : {kIndexed8, kB555, kArgb}) {
    for (const PixelFormat to : {kIndexed4, kIndexed8, kL555, kBgr, kBgra}) {
      for (const int mode :
           {kModeBlend, kModeAddPin, kModeAddOver, kModeSubtractPin, kModeMax, kModeSubtractOver, kModeMin}) {
        // The second set differs in each component, so a mix-up of red, green and blue shows.
        for (const RgbColor weights : {RgbColor{0x8000, 0x8000, 0x8000}, RgbColor{0xC000, 0x1234, 0xFFFF}}) {
          CAPTURE(from);
          CAPTURE(to);
          CAPTURE(mode);
          CAPTURE(weights.red);
          Canvas source(from, RectOfSize(261, 1), 1);
          Canvas destination(to, source.bounds, 2);
          const Canvas before = destination;
          BlitJob job = JobFor(source, destination, mode);
          job.opColor = weights;
          Run(job);

          const int depth = destination.Depth();
          // The sum is done in five bits for a 16-bit destination, and also when a 16-bit source
          // goes to an indexed one. A 16-bit source going to 32 bits is worked in eight.
          const bool fiveBits = depth == 16 || (depth <= 8 && source.Depth() == 16);
          const auto expected = [&](int x, int y) {
            uint32_t s = RgbFor(source.Depth(), source.At(x, y));
            const uint32_t d = RgbFor(depth, before.At(x, y));
            // An indexed source is first given the destination's colours.
            if (source.Depth() <= 8) s = RgbFor(depth, PixelFor(depth, s));
            return PixelFor(depth, fiveBits ? Widen555(ModelColor(mode, NarrowTo555(s), NarrowTo555(d), weights, 5))
                                            : ModelColor(mode, s, d, weights, 8));
          };
          CHECK(destination.Mismatches(expected, ColorBits(depth)) == 0);
        }
      }
    }
  }
}

TEST_CASE("the transparent and highlight modes compare with the back colour") {
  constexpr uint32_t kRed = 0xFF0000;
  constexpr uint32_t kBlue = 0x0000FF;
  for (const PixelFormat format : {kIndexed2, kIndexed8, kL555, kBgra}) {
    CAPTURE(format);
    const auto row = [&](std::vector<uint32_t> colors) {
      for (uint32_t& color : colors) color = PixelFor(DepthOf(format), color);
      return Canvas(format, static_cast<int>(colors.size()), colors);
    };
    // Both canvases are made anew for each mode, so no result builds on an earlier one. White is
    // the back colour: the first two pixels must stay, and under the last three highlighting swaps
    // white and blue but leaves red.
    const auto drawn = [&](int mode) {
      Canvas source = row({kWhite, kWhite, 0, 0, 0});
      Canvas destination = row({kWhite, kBlue, kWhite, kBlue, kRed});
      BlitJob job = JobFor(source, destination, mode);
      job.hilitePixel = PixelFor(destination.Depth(), kBlue);
      Run(job);
      return destination.Pixels();
    };
    CHECK(drawn(kModeTransparent) == row({kWhite, kBlue, 0, 0, 0}).Pixels());
    for (const int mode : {int{kModeHighlight}, kModeHighlightedXor, 48}) {
      CHECK(drawn(mode) == row({kWhite, kBlue, kBlue, kWhite, kRed}).Pixels());
    }
  }
}

TEST_CASE("a tint mixes the fore and back colours into every other colour, bit by bit") {
  Canvas source(kBgra, 1, {0xFF00F0});
  Canvas destination(kBgra, source.bounds);
  BlitJob job = JobFor(source, destination);
  SetColors(job, 0x112233, 0x445566);
  Run(job);
  // Set source bits take the back colour and clear bits the fore colour. Red 0xFF gives 0x44,
  // green 0x00 gives 0x22, and blue 0xF0 gives 0x60 from the back and 0x03 from the fore, 0x63
  // together.
  CHECK(destination.At(0, 0) == 0x442263);
}

TEST_CASE("inverting becomes highlighting on request, and arithmetic becomes boolean on one bit") {
  CHECK(ResolveBlitMode(kModeXor, true, 8) == 162);
  CHECK(ResolveBlitMode(kModePatternXor, true, 8) == 170);
  CHECK(ResolveBlitMode(kModeNotXor, true, 8) == kModeNotXor);
  CHECK(ResolveBlitMode(kModeXor, true, 1) == kModeXor);
  // The dither flag is not part of the choice and comes through unchanged.
  CHECK(ResolveBlitMode(kModeAddPin | kModeDitherFlag, false, 1) == (kModeBic | kModeDitherFlag));
  CHECK(ResolveBlitMode(kModePatternHighlight, false, 1) == kModePatternXor);
}

}  // namespace
}  // namespace hvml::pixels
