/*
 * Fills small worlds with patterns and compares the result with colours worked out pixel by pixel,
 * or with the raw bytes of an earlier fill. Constructing a paper makes it the current port, and
 * the fills then draw there. A pattern keeps its expansion for the destination between fills, so
 * several tests depend on the order in which one pattern is used. The later tests cover malformed
 * patterns, highlighting, and fills after a port's origin has moved.
 */
#include <functional>

#include "core/low_memory/low_memory.h"
#include "hvml/ports.h"
#include "imaging/shapes/paper.h"

namespace hvml {
namespace {

using enum PixelFormat;

const std::vector<RgbColor> kFourColors = {kPureRed, kPureGreen, kPureBlue, kBlackRgb};

TEST_CASE_FIXTURE(Started,
                  "a pixel pattern repeats from the port's origin at every depth, and follows the destination") {
  // A Point is written {v, h}, so these patterns are 1 by 2, 2 by 4 and 32 by 16 pixels, width
  // first. The sides are powers of two, which lets the check below wrap coordinates with a mask.
  for (const Point size : {Point{2, 1}, Point{4, 2}, Point{16, 32}}) {
    const PixelPatternHandle pattern = MakeStripedPattern(size.h, size.v, kFourColors);
    // The same pattern serves each depth in turn, so it must be expanded anew when the depth
    // changes. The second kIndexed8 checks the way back.
    for (const PixelFormat format : {kIndexed8, kL555, kRgb, kRgba, kIndexed8}) {
      CAPTURE(size);
      CAPTURE(format);
      const Paper paper({-5, -3, 20, 40}, format);
      FillRectShapeWithPixelPattern(&paper.Bounds(), pattern);
      CHECK(0 == paper.Mismatches([&](int h, int v) {
        // The mask also wraps negative coordinates upwards. In the pattern 2 wide and 4 high,
        // pixel (-3, -5) gives -3 & 1 = 1 and -5 & 3 = 3, so 1 + 2 * 3 = 7, and 7 % 4 = 3 is
        // black.
        return ArgbOf(kFourColors[((h & (size.h - 1)) + 2 * (v & (size.v - 1))) % 4]);
      }));
    }
  }
}

TEST_CASE_FIXTURE(Started, "a pattern three pixels wide is turned by the left edge of each map, from its last turn") {
  // Its expansion is turned by the change of (left & 2), within a row of the tile, and keeps that turn for the next
  // fill; a fill reads units from the map's left edge through the column mask.
  const std::vector<RgbColor> colors = {kPureRed, kPureGreen, kPureBlue};
  for (const PixelFormat format : {kIndexed8, kBgra}) {
    CAPTURE(format);
    // Each format gets a new pattern, as the turn is kept in the pattern and has to start from
    // zero.
    const PixelPatternHandle pattern = MakeStripedPattern(3, 1, colors);
    const int rowPixels = format == kIndexed8 ? 4 : 3;  // 3 bytes are widened to a unit; 12 bytes are 3 units
    const int unitPixels = format == kIndexed8 ? 4 : 1;
    // At 32 bits the mask 8 passes only byte offsets 0 and 8, so columns 0 to 4 read pixels 0, 0,
    // 2, 2, 0 of the row and pixel 1 is never read. At 8 bits the mask 0 repeats the row's single
    // unit.
    const int columnMask = format == kIndexed8 ? 0 : 8;
    int turned = 0;
    int alignment = 0;
    // The order matters. At 32 bits two turns of 2 make 4, which is 1 modulo 3, so going back to
    // an earlier alignment does not restore the earlier picture.
    for (const int left : {0, 2, 1, -2, 6, 0, 3}) {
      CAPTURE(left);
      const Paper paper({0, static_cast<int16_t>(left), 2, static_cast<int16_t>(left + 13)}, format);
      FillRectShapeWithPixelPattern(&paper.Bounds(), pattern);
      const int wanted = left & 2;
      // A change of alignment adds 2 in either direction, since -2 & 2 is also 2. Over these edges
      // the turn runs 0, 2, 4, 6, 6, 8, 10.
      turned += (wanted - alignment) & 2;
      alignment = wanted;
      CHECK(0 == paper.Mismatches([&](int h, int) {
        const int column = h - left;
        const int inRow = (column / unitPixels * 4 & columnMask) * unitPixels / 4 + column % unitPixels;
        // The last modulo matters at 8 bits, where the fourth pixel of the widened row repeats the
        // first colour. At 32 bits with left 2, column 0 gives (0 + 2) % 3 = 2, blue.
        return ArgbOf(colors[(inRow + turned) % rowPixels % 3]);
      }));
    }
  }
}

TEST_CASE_FIXTURE(Started, "a pixel pattern is expanded once, until it is marked as changed") {
  const Paper paper(1, 1);
  const PixelPatternHandle pattern = MakeStripedPattern(8, 8, kFourColors);
  FillRectShapeWithPixelPattern(&paper.Bounds(), pattern);
  *(*pattern)->data.Data() = 1;
  // The first index now means green, but the fill still uses the expansion made before the change,
  // so the pixel stays red.
  FillRectShapeWithPixelPattern(&paper.Bounds(), pattern);
  CHECK(paper.Rgb(0, 0) == 0xFF0000);
  (*pattern)->expansionState = kPatternNotExpanded;
  FillRectShapeWithPixelPattern(&paper.Bounds(), pattern);
  CHECK(paper.Rgb(0, 0) == 0x00FF00);
}

TEST_CASE_FIXTURE(Started, "an RGB pattern is solid where the device has its colour, and dithered where not") {
  const PixelPatternHandle pattern = AllocPixelPatternRecord();
  const Paper paper(4, 2, kIndexed8);
  MakeRgbPixelPattern(pattern, &kPureGreen);
  FillRectShapeWithPixelPattern(&paper.Bounds(), pattern);
  CHECK(0 == paper.Mismatches([](int, int) { return 0x00FF00; }));

  const Paper oneBit(4, 2, kIndexed1);
  // The gray lies a little below the middle of the range, and a one-bit device can show it only as
  // alternating black and white.
  const RgbColor gray = {0x7000, 0x7000, 0x7000};
  MakeRgbPixelPattern(pattern, &gray);
  FillRectShapeWithPixelPattern(&oneBit.Bounds(), pattern);
  CHECK(oneBit.Sketch() == "#.#.\n.#.#\n");
}

TEST_CASE_FIXTURE(Started, "a malformed pixel pattern draws nothing") {
  const Paper paper(4, 4);
  // This pattern is well formed, with rows of 8 bytes, 64 bytes of data and four colours. Each
  // subcase spoils one thing, such as a width of 9 or data of 63 bytes.
  const PixelPatternHandle pattern = MakeStripedPattern(8, 8, kFourColors);
  SUBCASE("no width") { (*(*pattern)->map)->bounds.right = 0; }
  SUBCASE("short rows") { (*(*pattern)->map)->bounds.right = 9; }
  SUBCASE("short data") { ResizeHandle((*pattern)->data, 63); }
  SUBCASE("short table") { (*pattern)->type = kRgbPattern; }
  SUBCASE("unknown type") { (*pattern)->type = 4; }
  FillRectShapeWithPixelPattern(&paper.Bounds(), pattern);
  CHECK(0 == paper.Mismatches([](int, int) { return kRgbBits; }));
}

TEST_CASE_FIXTURE(Started, "highlighting exchanges the back and highlight colours, for one whole shape") {
  const Paper paper(4, 3);
  SetPortHiliteColor(&kPureRed);
  paper.SetPixel(1, 0, 0x00FF00);
  SetPenMode(kModePatternXor);
  // Clearing this bit makes the next shape highlight instead of invert. It holds for the whole
  // outline, so the right edge at (3, 1) turns red as well as the top.
  gLowMemory.highlightModeFlags &= ~kHighlightOff;
  OutlineRectShape(&paper.Bounds());
  // Green is neither the back colour nor the highlight colour, so it is left alone.
  CHECK(paper.Rgb(1, 0) == 0x00FF00);
  CHECK(paper.Rgb(0, 0) == 0xFF0000);
  CHECK(paper.Rgb(3, 1) == 0xFF0000);
  OutlineRectShape(&paper.Bounds());
  // The first outline used up the request, so this one inverts: red 0xFF0000 becomes 0x00FFFF.
  CHECK(paper.Rgb(0, 0) == 0x00FFFF);
}

/// Every byte of the paper's pixels, wherever its origin lies.
Bytes PixelsOf(const Paper& paper) {
  const uint8_t* base = paper.Map().baseAddress;
  return Bytes(base, base + paper.Map().RowBytes() * paper.Bounds().Height());
}

TEST_CASE_FIXTURE(Started, "a pattern fill stays on the same pixels when the port's origin moves") {
  // Neither of these repeats within four rows or one column.
  constexpr Pattern kSteps = {0x80, 0xC0, 0xE0, 0xF0, 0x08, 0x0C, 0x0E, 0x03};
  const PixelPatternHandle striped = MakeStripedPattern(8, 8, {kPureRed, kPureGreen, kPureBlue});
  const PixelPatternHandle rgb = AllocPixelPatternRecord();
  const RgbColor between = {0x7000, 0x5000, 0x2000};
  MakeRgbPixelPattern(rgb, &between);
  const struct {
    const char* name;
    std::function<void(const Rect&)> fill;
  } kFills[] = {
      {"old", [&](const Rect& rect) { FillRectShape(&rect, &kSteps); }},
      {"colour", [&](const Rect& rect) { FillRectShapeWithPixelPattern(&rect, striped); }},
      {"RGB", [&](const Rect& rect) { FillRectShapeWithPixelPattern(&rect, rgb); }},
  };
  for (const PixelFormat format : {kIndexed8, kBgra}) {
    for (const auto& [name, fill] : kFills) {
      for (const Point move : {PointAt(0, 4), PointAt(1, 0), PointAt(-3, 5)}) {
        const std::string pattern = name;
        CAPTURE(format);
        CAPTURE(pattern);
        CAPTURE(move);
        const Paper paper({2, 3, 18, 19}, format);
        fill(paper.Bounds());
        const Bytes before = PixelsOf(paper);
        // The fill as it would look if it moved with the origin. An RGB pattern is solid at 32 bits, and below
        // that repeats every other row and column.
        const auto moved = [&](int h, int v) {
          const Point from = PointAt(h - move.h, v - move.v);
          // A pixel whose source would lie outside the paper is compared with itself and so never
          // counts as a mismatch.
          return paper.Rgb(Contains(paper.Bounds(), from) ? from.h : h, Contains(paper.Bounds(), from) ? from.v : v);
        };
        const bool isRgb = name == std::string("RGB");
        const bool shows = !isRgb || (format != kBgra && (move.h % 2 != 0 || move.v % 2 != 0));
        // This shows that a pattern moving with the origin would be noticed, without which the
        // last check could pass for nothing. At 8 bits the RGB pattern moved by (0, 4) looks the
        // same, and moved by (1, 0) it does not.
        CHECK((paper.Mismatches(moved) > 0) == shows);

        // The paper's corner was at column 3 and row 2, so this shifts its coordinates by exactly
        // the move. The bounds are read again for the second fill.
        ChangePortOrigin(static_cast<int16_t>(3 + move.h), static_cast<int16_t>(2 + move.v));
        paper.Wipe();
        fill(paper.Bounds());
        CHECK(PixelsOf(paper) == before);
      }
    }
  }
}

TEST_CASE_FIXTURE(Started, "moving one port's origin leaves the patterns of the others where they were") {
  const Paper other(16, 16, kIndexed8);
  FillRectShape(&other.Bounds(), &kLightGrayPattern);
  const Bytes before = PixelsOf(other);
  {
    const Paper moving(16, 16, kIndexed8);
    ChangePortOrigin(1, 3);
  }
  // The inner paper had made itself current and is gone by now, so the other port has to be
  // current again before the fill.
  SetCurrentWorld(other.port, nullptr);
  other.Wipe();
  FillRectShape(&other.Bounds(), &kLightGrayPattern);
  CHECK(PixelsOf(other) == before);
}

}  // namespace
}  // namespace hvml
