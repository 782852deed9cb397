#include <algorithm>
#include <random>
#include <vector>

#include "codecs/raw/slow_blit.h"
#include "codecs/test_canvas.h"
#include "harness/test.h"
#include "hvml/transfer_modes.h"
#include "support/pixel_format.h"

namespace hvml::codecs {
namespace {

using enum PixelFormat;
using enum TransformClass;

constexpr PixelFormat kFormats[] = {kIndexed1, kIndexed4, kIndexed8, kGray8, kB555, kL555, kL565,
                                    kRgb,      kBgr,      kArgb,     kBgra,  kAbgr, kRgba};

/// Makes up rectangles of noise in which the bytes that the modes treat specially are common.
class Trials {
 public:
  Trials() : entries_(kIndexTableEntries), palette_(kPaletteSize) {
    for (uint32_t& entry : entries_) entry = random_();
    for (uint32_t& color : palette_) color = random_() & kRgbBits;
  }

  bool Agrees(const BlitRequest& request, BlitRoutine blitter, int maxWidth) {
    const int scale = request.transform == kDoubled ? 2 : 1;
    BlitRowsParams p = {.width = Between(maxWidth / 20 + 1, maxWidth), .rows = Between(1, 9)};
    const bool isStepped = request.transform >= kScaled;
    p.sourceColumns = isStepped ? Between(1, 2 * maxWidth) : (p.width + scale - 1) / scale;
    p.sourceRows = isStepped ? Between(1, 12) : (p.rows + scale - 1) / scale;

    // The last row has no padding, so that the sanitizer sees any read past it.
    const int pixelBytes = DepthOf(request.from) / 8;
    p.sourceRowBytes = p.sourceColumns * pixelBytes + Between(0, 5);
    const Bytes source = Noise((p.sourceRows - 1) * p.sourceRowBytes + p.sourceColumns * pixelBytes);
    p.source = source.data();
    p.steps = {Start(p.sourceColumns), Start(p.sourceRows), Step(request.transform), Step(request.transform)};
    if (request.transform == kDoubled) p.steps = {kFixedOne / 2, kFixedOne / 2, kFixedOne / 2, kFixedOne / 2};
    p.startsInOddColumn = Between(0, 1);
    p.indexEntries = entries_.data();
    p.palette = palette_.data();
    p.opColor = OpColor();

    std::vector<int32_t> map(p.width * p.rows);
    for (int32_t& offset : map) {
      offset = Between(0, p.sourceRows - 1) * p.sourceRowBytes + Between(0, p.sourceColumns - 1) * pixelBytes;
      if (Between(0, 3) == 0) offset = kNoSourcePixel;
    }
    if (Between(0, 1)) p.offsetMap = map.data();

    constexpr int kMargin = 8;
    p.destinationRowBytes = p.width * DepthOf(request.to) / 8 + kMargin;
    Bytes fast = Noise(kMargin + p.rows * p.destinationRowBytes);
    Bytes slow = fast;
    p.destination = fast.data() + kMargin;
    DrawInSlices(request.transform, blitter, p);
    p.destination = slow.data() + kMargin;
    SlowBlit(request, p);
    return fast == slow;
  }

 private:
  /// As a frame drawn a few rows at a time is: cut where some of its source rows end, each slice with those rows and
  /// the one after them at hand. The slow model draws it whole.
  void DrawInSlices(TransformClass transform, BlitRoutine blitter, const BlitRowsParams& frame) {
    std::vector<int> cuts = {0, frame.sourceRows};
    for (int i = transform == kGeneral ? 0 : Between(0, 2); i > 0; --i) cuts.push_back(Between(0, frame.sourceRows));
    std::ranges::sort(cuts);

    for (size_t i = 1, drawn = 0; i < cuts.size(); ++i) {
      const int end = RowsDrawnFrom(frame, transform, cuts[i]);
      if (end <= static_cast<int>(drawn)) continue;
      const int first = cuts[i - 1];
      const int atHand = std::min(cuts[i] + 1, frame.sourceRows) - first;
      BlitRowsParams slice = frame;
      slice.source += first * frame.sourceRowBytes;
      slice.sourceRows = atHand;
      slice.destination += drawn * frame.destinationRowBytes;
      slice.rows = end - static_cast<int>(drawn);
      slice.slice = {static_cast<int>(drawn), frame.rows - end, first, frame.sourceRows - first - atHand};
      blitter(slice);
      drawn = end;
    }
  }

  int Between(int low, int high) { return low + static_cast<int>(random_() % (high - low + 1)); }
  uint8_t Byte() { return Between(0, 1) ? 255 * Between(0, 1) : Between(0, 255); }
  Fixed Start(int size) { return Between(-kFixedOne, (size + 1) * kFixedOne); }
  Fixed Step(TransformClass transform) { return Between(transform == kGeneral ? -3 * kFixedOne : 0, 3 * kFixedOne); }

  Bytes Noise(size_t size) {
    Bytes bytes(size);
    for (uint8_t& byte : bytes) byte = Byte();
    return bytes;
  }

  RgbColor OpColor() {
    const auto component = [this] { return static_cast<uint16_t>(Byte() << 8 | Byte()); };
    const uint16_t gray = component();
    return Between(0, 1) ? RgbColor{gray, gray, gray} : RgbColor{component(), component(), component()};
  }

  std::mt19937 random_;
  std::vector<uint32_t> entries_;
  std::vector<uint32_t> palette_;
};

TEST_CASE("every blitter that should exist does, and draws what the slow model draws") {
  Trials trials;
  for (const int mode : {0, 0x40, 0x24, 0x64, 0x100, 0x141, 0x102, 0x104, 0x20, 0x103, 1}) {
    for (const TransformClass transform : {kActualSize, kDoubled, kScaled, kGeneral}) {
      for (const PixelFormat from : kFormats) {
        for (const PixelFormat to : kFormats) {
          BlitRequest request = {from, to, mode, transform};
          INFO("mode ", mode, ", class ", transform, ", from ", from, " to ", to);
          CHECK((SelectBlitter(request) != nullptr) == IsServed(request));
          for (int trial = 0; trial < 40 && SelectBlitter(request); ++trial) {
            request.translates = trial % 2;
            CHECK(trials.Agrees(request, SelectBlitter(request), trial == 0 ? 2500 : 19));
          }
        }
      }
    }
  }
}

TEST_CASE("worked examples") {
  const struct {
    BlitRequest request;
    Bytes source, behind, expected;
  } cases[] = {
      {{kArgb, kB555}, {0x00, 0xFF, 0x80, 0x07}, {0, 0}, {0x7E, 0x00}},
      {{kB555, kL565}, {0x02, 0x20}, {0, 0}, {0x60, 0x04}},
      {{kBgra, kAbgr}, {1, 2, 3, 4}, {0, 0, 0, 0}, {4, 1, 2, 3}},
      {{kBgr, kArgb}, {1, 2, 3}, {9, 9, 9, 9}, {0, 3, 2, 1}},
      {{kRgb, kB555, kModeDitherFlag}, {251, 6, 3}, {0, 0}, {0x7C, 0x21}},
      // Red 247 is level 30 as it is shown, and takes no offset.
      {{kRgb, kB555, kModeDitherFlag}, {247, 6, 3}, {0, 0}, {0x78, 0x21}},
      {{kArgb, kArgb, kModeAlphaStraight}, {128, 255, 128, 0}, {7, 119, 119, 119}, {0, 187, 123, 59}},
      {{kArgb, kB555, kModeAlphaStraight}, {128, 255, 128, 0}, {0x39, 0xCE}, {0x59, 0xC6}},
      {{kArgb, kArgb, kModeAlphaWhite}, {128, 255, 128, 0}, {7, 119, 119, 119}, {0, 187, 60, 59}},
      {{kArgb, kArgb, kModeAlphaBlack}, {128, 128, 64, 0}, {7, 119, 119, 119}, {0, 187, 123, 59}},
  };
  for (const auto& c : cases) {
    Bytes drawn = c.behind;
    SelectBlitter(c.request)({c.source.data(), 0, 1, 1, drawn.data(), 0, 1, 1});
    CHECK(drawn == c.expected);
  }
}

TEST_CASE(
    "a step of less than a pixel takes effect one pixel late, a longer one at once, and neither leaves the source") {
  const Bytes source = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  const auto walk = [&](BlitStepValues steps, bool isVertical) {
    Bytes drawn(7);
    const BlitRoutine blitter = SelectBlitter({kIndexed8, kIndexed8, kModeCopy, kGeneral});
    blitter(isVertical ? BlitRowsParams{source.data(), 1, 1, 11, drawn.data(), 1, 1, 7, false, steps}
                       : BlitRowsParams{source.data(), 0, 11, 1, drawn.data(), 0, 7, 1, false, steps});
    return drawn;
  };
  CHECK(walk({.perColumn = kFixedOne / 2}, false) == Bytes{0, 0, 0, 1, 1, 2, 2});
  CHECK(walk({.x = kFixedOne / 2, .perColumn = kFixedOne / 2}, false) == Bytes{0, 0, 1, 1, 2, 2, 3});
  CHECK(walk({.y = 4 * kFixedOne, .perRow = -kFixedOne / 2}, true) == Bytes{3, 3, 3, 2, 2, 1, 1});
  CHECK(walk({.perColumn = 3 * kFixedOne}, false) == Bytes{0, 3, 6, 9, 10, 10, 10});
  CHECK(walk({.x = kFixedOne / 2, .perColumn = 3 * kFixedOne / 2}, false) == Bytes{0, 2, 3, 5, 6, 8, 9});
  CHECK(walk({.x = 10 * kFixedOne, .perColumn = -kFixedOne}, false) == Bytes{10, 9, 8, 7, 6, 5, 4});
  CHECK(walk({.y = 4 * kFixedOne, .perRow = -kFixedOne}, true) == Bytes{4, 3, 2, 1, 0, 0, 0});
}

TEST_CASE("only a general transform draws through a mask, and nothing draws where GDI does") {
  TransformMatrix3x3 matrix = kIdentityMatrix;
  matrix.m[0][0] = matrix.m[1][1] = 2 * kFixedOne;
  CHECK(ClassOfTransform(&matrix, MatrixKind::kScale) == kDoubled);
  matrix.m[1][1] = 3 * kFixedOne;
  CHECK(ClassOfTransform(&matrix, MatrixKind::kScale) == kScaled);
  matrix.m[1][1] = -kFixedOne;
  CHECK(ClassOfTransform(&matrix, MatrixKind::kScaleTranslate) == kGeneral);

  const auto exists = [](const BlitRequest& request) { return SelectBlitter(request) != nullptr; };
  CHECK(exists({.from = kArgb, .to = kArgb, .transform = kGeneral, .masked = true}));
  CHECK_FALSE(exists({.from = kArgb, .to = kArgb, .masked = true}));
  CHECK_FALSE(exists({.from = kArgb, .to = kArgb, .mode = kModeTransparent, .hostDrawn = true}));
}

}  // namespace
}  // namespace hvml::codecs
