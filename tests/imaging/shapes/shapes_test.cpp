/*
 * Draws shapes into small worlds and compares them as text sketches, in which '#' is black, '.' is
 * white and '+' is another colour. Many checks have no fixed picture: they draw the same shape by
 * two routes, such as an outline captured as a region and a direct paint, and require equal
 * results. Each sketch wipes the paper first, while the pen, colours and clip of the port last
 * from one drawing to the next.
 */
#include "imaging/shapes/paper.h"

namespace hvml {
namespace {

using enum PixelFormat;

TEST_CASE_FIXTURE(Started, "a rectangle is framed inside its edges, and painted whole when the pen leaves no hole") {
  for (const PixelFormat format : {kIndexed1, kIndexed4, kIndexed8, kL565, kBgr, kBgra}) {
    CAPTURE(format);
    const Paper paper(8, 6, format);
    const Rect rect = {0, 1, 5, 8};
    SetPenMode(kModePatternXor);  // Shows any pixel that is drawn twice.
    SetPenSize(2, 1);
    const std::string frame = paper.SketchOf([&] { OutlineRectShape(&rect); });
    // The rectangle covers rows 0 to 4 and columns 1 to 7. A pen 2 wide and 1 high gives sides of
    // two pixels and a top and bottom of one, all inside it.
    CHECK(frame == ".#######\n.##...##\n.##...##\n.##...##\n.#######\n........\n");
    // Corners of no width leave the rectangle square.
    CHECK(paper.SketchOf([&] { OutlineRoundRectShape(&rect, 0, 10); }) == frame);
    CHECK(paper.SketchOf([&] { OutlineRegionShape(TestRegion{rect}); }) == frame);

    // Two bands of 3 rows do not fit into 5 rows. If they were drawn separately, the row they
    // share would be inverted twice and come out white.
    SetPenSize(1, 3);
    CHECK(paper.SketchOf([&] { OutlineRectShape(&rect); }) == paper.SketchOf([&] { PaintRectShape(&rect); }));
    CHECK(GetImagingError() == Error::kNone);
  }
}

TEST_CASE_FIXTURE(Started, "every shape obeys every verb, and a clip with a hole") {
  const Paper paper({-3, -5, 22, 30});
  const Rect rect = {0, 0, 20, 27};
  const Rect hole = {6, 12, 11, 19};
  const PolygonHandle polygon = PolygonThrough({{0, 3}, {9, 26}, {19, 0}});
  const TestRegion region = {{0, 0, 10, 20}, {5, 9, 20, 27}};
  const TestRegion holed = {paper.Bounds()};
  SubtractRegions(holed, TestRegion{hole}, holed);
  const PixelPatternHandle green = AllocPixelPatternRecord();
  MakeRgbPixelPattern(green, &kPureGreen);
  SetForeRgb(&kPureRed);
  SetBackRgb(&kPureBlue);

  // The shape's arguments come last as a pack, so that one check serves shapes with one argument
  // or several.
  const auto check = [&](auto paint, auto erase, auto invert, auto fill, auto fillPixels, auto... shape) {
    // The previous call left the clip with the hole in place, and the reference sketch needs the
    // whole shape.
    ClipPortToRect(&kWideOpenRect);
    const std::string whole = paper.SketchOf([&] { paint(shape...); });
    // The count makes sure that the reference is not empty, since empty sketches would prove
    // nothing.
    CHECK(std::ranges::count(whole, '+') > 100);
    SetPortClipRegion(holed);
    const auto covers = [&](auto draw, uint32_t even, uint32_t odd) {
      paper.SketchOf(draw);
      return 0 == paper.Mismatches([&](int h, int v) {
        // The paper is 35 wide, so a sketch row takes 36 characters with its line end, and the
        // origin lies 3 rows down and 5 columns in. Pixel (0, 0) is at 3 * 36 + 5 = 113.
        const bool inside = whole[(v + 3) * 36 + h + 5] == '+' && !Contains(hole, PointAt(h, v));
        return !inside ? kRgbBits : (h + v) & 1 ? odd : even;
      });
    };
    CHECK(covers([&] { paint(shape...); }, 0xFF0000, 0xFF0000));
    CHECK(covers([&] { erase(shape...); }, 0x0000FF, 0x0000FF));
    CHECK(covers([&] { invert(shape...); }, 0, 0));
    // The gray pattern alternates: pixels with an even h + v take the fore colour, red, and the
    // odd ones the back colour, blue.
    CHECK(covers([&] { fill(shape..., &kGrayPattern); }, 0xFF0000, 0x0000FF));
    CHECK(covers([&] { fillPixels(shape..., green); }, 0x00FF00, 0x00FF00));
  };
  check(PaintRectShape, EraseRectShape, InvertRectShape, FillRectShape, FillRectShapeWithPixelPattern, &rect);
  check(PaintOvalShape, EraseOvalShape, InvertOvalShape, FillOvalShape, FillOvalShapeWithPixelPattern, &rect);
  check(PaintRoundRectShape, EraseRoundRectShape, InvertRoundRectShape, FillRoundRectShape,
        FillRoundRectShapeWithPixelPattern, &rect, 12, 8);
  check(PaintArcShape, EraseArcShape, InvertArcShape, FillArcShape, FillArcShapeWithPixelPattern, &rect, 30, 250);
  check(PaintPolygonShape, ErasePolygonShape, InvertPolygonShape, FillPolygonShape, FillPolygonShapeWithPixelPattern,
        polygon);
  // Without the cast the parameter would be deduced as a TestRegion instead of a handle.
  check(PaintRegionShape, EraseRegionShape, InvertRegionShape, FillRegionShape, FillRegionShapeWithPixelPattern,
        static_cast<RegionHandle>(region));
}

TEST_CASE_FIXTURE(Started, "lines and polygon frames move the pen; a hidden pen moves without drawing") {
  const Paper paper(6, 4);
  Point pen;
  const PolygonHandle corner = PolygonThrough({{0, 0}, {0, 4}, {2, 4}});
  // The pen is hidden while a polygon is captured, so its lines leave no mark.
  CHECK(paper.Sketch().find('#') == std::string::npos);
  CHECK((*corner)->bounds == Rect{0, 0, 2, 4});

  PlacePenAt(0, 3);
  MovePenBy(1, 0);
  DrawLineByOffset(1, 0);
  ReadPenLocation(&pen);
  // The pen went from column 0 to 1 without drawing and then to 2 with a line, all in row 3. The
  // Point is written {v, h}.
  CHECK(pen == Point{3, 2});
  OutlinePolygonShape(corner);
  ReadPenLocation(&pen);
  // The outline moves the pen too, and leaves it at the polygon's last point.
  CHECK(pen == Point{2, 4});
  CHECK(paper.Sketch() == "#####.\n....#.\n....#.\n.##...\n");

  const PolygonHandle box = PolygonThrough({{1, 1}, {1, 4}, {3, 4}, {3, 1}, {1, 1}});
  // Painting fills rows 1 and 2 and columns 1 to 3: the polygon's bottom and right edges, at 3 and
  // 4, are not included.
  CHECK(paper.SketchOf([&] { PaintPolygonShape(box); }) == "......\n.###..\n.###..\n......\n");
}

TEST_CASE_FIXTURE(Started, "outlines drawn while a region is recorded enclose what the shapes would paint") {
  const Paper paper(24, 20);
  const Rect rect = {0, 2, 20, 22};
  const PolygonHandle triangle = PolygonThrough({{0, 3}, {8, 23}, {16, 1}, {0, 3}});
  const auto check = [&](auto outline, auto paint, auto... shape) {
    const TestRegion region;
    StartRegionCapture();
    outline(shape...);
    FinishRegionCapture(region);
    // The recorded region is painted after the capture has ended, because nothing is drawn during
    // it.
    CHECK(paper.SketchOf([&] { PaintRegionShape(region); }) == paper.SketchOf([&] { paint(shape...); }));
  };
  check(OutlineRectShape, PaintRectShape, &rect);
  check(OutlineOvalShape, PaintOvalShape, &rect);
  check(OutlineRoundRectShape, PaintRoundRectShape, &rect, 10, 10);
  check(OutlinePolygonShape, PaintPolygonShape, triangle);

  // A corner oval this high is beyond the edge arithmetic: the oval is left out, the rectangle is not.
  const Rect tall = {-20000, 2, 20000, 3};
  check(OutlineOvalShape, PaintOvalShape, &tall);
  check(OutlineRoundRectShape, PaintRoundRectShape, &tall, 1, 2);
  // Two blank sketches would also be equal, so this makes sure that the rectangle really was
  // drawn.
  CHECK(paper.SketchOf([&] { PaintRoundRectShape(&tall, 1, 2); }).find('#') != std::string::npos);
}

TEST_CASE_FIXTURE(Started, "a port's own routine gets the verb and the shape, and nothing is drawn without it") {
  const Paper paper(4, 4);
  static std::vector<int> seen;
  ColorDrawingRoutineTable routines;
  FillStandardColorDrawingRoutines(&routines);
  routines.arc = [](DrawingVerb verb, const Rect* rect, int16_t start, int16_t angle) {
    seen = {static_cast<int>(verb), rect->right, start, angle};
  };
  paper.port->routines = &routines;
  InvertArcShape(&paper.Bounds(), -10, 200);
  // The values are the invert verb as a number, the paper's right edge, and the two angles exactly
  // as passed, including the negative start.
  CHECK(seen == std::vector{3, 4, -10, 200});
  CHECK(paper.Sketch().find('#') == std::string::npos);
}

}  // namespace
}  // namespace hvml
