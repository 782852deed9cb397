#include "core/low_memory/low_memory.h"
#include "imaging/shapes/paper.h"

namespace hvml {
namespace {

using enum PixelFormat;

const std::vector<RgbColor> kFourColors = {kPureRed, kPureGreen, kPureBlue, kBlackRgb};

TEST_CASE_FIXTURE(Started,
                  "a pixel pattern repeats from the port's origin at every depth, and follows the destination") {
  for (const Point size : {Point{2, 1}, Point{4, 2}, Point{16, 32}}) {
    const PixelPatternHandle pattern = MakeStripedPattern(size.h, size.v, kFourColors);
    for (const PixelFormat format : {kIndexed8, kL555, kRgb, kRgba, kIndexed8}) {
      CAPTURE(size);
      CAPTURE(format);
      const Paper paper({-5, -3, 20, 40}, format);
      FillRectShapeWithPixelPattern(&paper.Bounds(), pattern);
      CHECK(0 == paper.Mismatches([&](int h, int v) {
        return ArgbOf(kFourColors[((h & (size.h - 1)) + 2 * (v & (size.v - 1))) % 4]);
      }));
    }
  }
}

TEST_CASE_FIXTURE(Started, "a pixel pattern is expanded once, until it is marked as changed") {
  const Paper paper(1, 1);
  const PixelPatternHandle pattern = MakeStripedPattern(8, 8, kFourColors);
  FillRectShapeWithPixelPattern(&paper.Bounds(), pattern);
  *(*pattern)->data.Data() = 1;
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
  const RgbColor gray = {0x7000, 0x7000, 0x7000};
  MakeRgbPixelPattern(pattern, &gray);
  FillRectShapeWithPixelPattern(&oneBit.Bounds(), pattern);
  CHECK(oneBit.Sketch() == "#.#.\n.#.#\n");
}

TEST_CASE_FIXTURE(Started, "a malformed pixel pattern draws nothing") {
  const Paper paper(4, 4);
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
  gLowMemory.highlightModeFlags &= ~kHighlightOff;
  OutlineRectShape(&paper.Bounds());
  CHECK(paper.Rgb(1, 0) == 0x00FF00);
  CHECK(paper.Rgb(0, 0) == 0xFF0000);
  CHECK(paper.Rgb(3, 1) == 0xFF0000);
  OutlineRectShape(&paper.Bounds());
  CHECK(paper.Rgb(0, 0) == 0x00FFFF);
}

}  // namespace
}  // namespace hvml
