/*
 * Draws lines, ovals, wedges, polygons and patterns and checks the pixels against sketches,
 * bearings or models. Much of it rests on Sheet, which draws by inverting: a pixel visited twice
 * turns clear again, so overlaps show as well as gaps. Many shapes are drawn once whole and once
 * on a smaller sheet, and the two must agree where they meet. The fills and the span client work
 * on plain canvases or selectors where colours, tile rows or the calls themselves matter.
 */
#include <cmath>

#include "pixels/canvas.h"
#include "pixels/lines.h"
#include "pixels/ovals.h"
#include "pixels/pattern.h"
#include "pixels/polygon_fill.h"
#include "pixels/scratch_stack.h"
#include "pixels/selector_chain.h"
#include "support/pixel_format.h"

namespace hvml::pixels {
namespace {

/// A cleared canvas on which shapes are inverted, so that a pixel drawn twice shows as one left out.
struct Sheet : Canvas {
  // The sheet must start clear, because drawing inverts what is there. Drawing methods return the
  // sheet, so calls can be chained and a second shape is inverted over the first.
  explicit Sheet(const Rect& bounds) : Canvas(kIndexed1, bounds) { std::ranges::fill(bytes, 0); }

  // Only the drawing rectangle is clipped to the sheet. Callers pass the whole shape on
  // separately, so a cut changes which pixels are drawn but not the form of the shape.
  BlitJob Job(const Rect& shape) {
    return {.destination = Bits(), .drawRect = Intersection(shape, bounds), .mode = kModePatternXor};
  }

  Sheet& Line(Point from, Point to, Point pen = kThinPen, int mode = kModePatternXor) {
    const Rect area = PenRectForLine(from, to, pen);
    BlitJob job = Job(area);
    job.mode = mode;
    job.forePixel = 1;
    // The job carries the line's full area here, even where the sheet shows only part of it.
    job.destinationRect = area;
    job.penSize = pen;
    const ScratchMark mark;
    CHECK(BlitLineSegment(job, from, to) == Error::kNone);
    return *this;
  }

  // Without a frame the shape is filled; a frame gives the pen's height and width. The default arc
  // is the whole oval.
  Sheet& Oval(const RoundedRect& shape, std::optional<Point> frame = {}, Arc arc = {}) {
    BlitJob job = Job(shape.rect);
    const ScratchMark mark;
    CHECK(RasterizeOvalShape(job, shape, frame, arc) == Error::kNone);
    return *this;
  }

  Sheet& Polygon(const std::vector<Point>& points) {
    BlitJob job = Job(BoundsOf(points));
    const ScratchMark mark;
    CHECK(FillPolygon(job, points) == Error::kNone);
    return *this;
  }

  /// The rows, each followed by a space.
  std::string Sketch() const {
    std::string text;
    for (int y = bounds.top; y < bounds.bottom; ++y, text += ' ') {
      for (int x = bounds.left; x < bounds.right; ++x) text += At(x, y) ? '#' : '.';
    }
    return text;
  }

  // Compares only this sheet's pixels, so the larger sheet must cover these bounds. The
  // coordinates are shared, so a cut needs no offset.
  bool Matches(const Sheet& larger) const {
    return Mismatches([&](int x, int y) { return larger.At(x, y); }) == 0;
  }
};

TEST_CASE("thin lines of every slope are the same from either end") {
  // Points are given as vertical, then horizontal: {0, 0} to {0, 3} is one row of four pixels.
  const struct {
    Point from;
    Point to;
    std::string sketch;
  } lines[] = {
      {{0, 0}, {0, 0}, "# "},
      {{0, 0}, {0, 3}, "#### "},
      {{0, 0}, {2, 0}, "# # # "},
      {{0, 0}, {4, 8}, "#........ .##...... ...##.... .....##.. .......## "},
      {{0, 8}, {4, 0}, "........# ......##. ....##... ..##..... ##....... "},
      {{0, 0}, {2, 2}, "#.. .#. ..# "},
      {{0, 2}, {2, 0}, "..# .#. #.. "},
      {{0, 0}, {6, 2}, "#.. #.. .#. .#. .#. ..# ..# "},
      {{0, 2}, {6, 0}, "..# ..# .#. .#. .#. #.. #.. "},
  };
  for (const auto& [from, to, sketch] : lines) {
    const Rect area = PenRectForLine(from, to, kThinPen);
    CHECK(Sheet(area).Line(from, to).Sketch() == sketch);
    // Drawn on a new sheet; on the first one the second line would have wiped out the first.
    CHECK(Sheet(area).Line(to, from).Sketch() == sketch);
  }
}

TEST_CASE("a thick pen sweeps a band, which a cut does not move") {
  CHECK(Sheet({0, 0, 6, 6}).Line({0, 0}, {10, 5}, {3, 3}).Sketch() == "###... ####.. ####.. .####. .####. ..#### ");
  for (const Point end : {Point{9, 30}, {30, 9}, {9, -30}, {30, -9}, {-20, 20}, {0, 25}}) {
    CAPTURE(end);
    Sheet whole({-40, -40, 40, 40});
    whole.Line({0, 0}, end, {3, 2});
    // The pen hangs below and to the right of its point. At 3 high and 2 wide its far corner is
    // one column and two rows further on, so these are opposite corners of the pen at both ends of
    // the line. A sum of 4 means all are set.
    CHECK(whole.At(0, 0) + whole.At(1, 2) + whole.At(end.h, end.v) + whole.At(end.h + 1, end.v + 2) == 4);
    // This sheet cuts the line at both its start and its end, yet the pixels left must be those of
    // the whole line.
    CHECK(Sheet({2, -17, 25, 13}).Line({0, 0}, end, {3, 2}).Matches(whole));
    // This mode acts only where a pattern is clear.
    CHECK(Sheet(whole.bounds).Line({0, 0}, end, {3, 2}, kModeNotPatternOr).Sketch().find('#') == std::string::npos);
  }
}

TEST_CASE("at 32 bits an inverting pen keeps the alpha, unless it is thick and sweeps a slope") {
  const struct {
    Point to;
    Point pen;
    // The bits of the first pixel that must flip: the colour bits alone, or all 32 with the alpha
    // among them.
    uint32_t inverted;
  } lines[] = {
      {{4, 2}, kThinPen, kRgbBits},
      {{0, 4}, kThinPen, kRgbBits},
      {{0, 4}, {2, 2}, kRgbBits},
      {{4, 2}, {2, 2}, ~0u},
  };
  for (const auto& [to, pen, inverted] : lines) {
    CAPTURE(to);
    CAPTURE(pen);
    Canvas canvas(kArgb, {0, 0, 8, 8});
    const Canvas before = canvas;
    const Rect area = PenRectForLine({0, 0}, to, pen);
    BlitJob job = {.destination = canvas.Bits(), .drawRect = area, .mode = kModePatternXor};
    job.destinationRect = area;
    job.penSize = pen;
    const ScratchMark mark;
    CHECK(BlitLineSegment(job, {0, 0}, to) == Error::kNone);
    CHECK(canvas.At(0, 0) == (before.At(0, 0) ^ inverted));
  }
}

TEST_CASE("ovals and rounded rectangles have the rows of their ellipse") {
  const Rect circle = {0, 0, 10, 10};
  CHECK(Sheet({0, 0, 5, 10}).Oval(RoundedRect::Oval(circle)).Sketch() ==
        "...####... .########. .########. ########## ########## ");
  // The frame is seen on the lower half, so the rows run from the middle down to the closed bottom
  // edge.
  CHECK(Sheet({5, 0, 10, 10}).Oval(RoundedRect::Oval(circle), kThinPen).Sketch() ==
        "#........# #........# .#......#. .##....##. ...####... ");
  // The sheet shows the lower right corner, the last 5 rows and 6 columns, where the rounding
  // bites.
  CHECK(Sheet({15, 34, 20, 40}).Oval({{0, 0, 20, 40}, 10, 10}).Sketch() == "###### ###### #####. #####. ###... ");

  const RoundedRect narrow = RoundedRect::Oval({0, 0, 40, 10});
  // The pen is 8 wide at each side of an oval only 10 wide, so the frame's two sides meet and must
  // give the filled oval, with no pixel inverted twice.
  CHECK(Sheet(narrow.rect).Oval(narrow, Point{1, 8}).Matches(Sheet(narrow.rect).Oval(narrow)));

  const Rect tall = {-20000, 0, 20000, 4};
  CHECK(Sheet({0, 0, 1, 4}).Oval(RoundedRect::Oval(tall)).Sketch() == ".... ");
  // Row 0 is far from the small corners, so it is filled from side to side.
  CHECK(Sheet({0, 0, 1, 4}).Oval({tall, 2, 2}).Sketch() == "#### ");
}

TEST_CASE("a wedge holds the pixels between its angles, and with the rest of the circle makes the whole") {
  // A quarter from twelve o'clock runs from the centre to the right edge, above the middle row only.
  const RoundedRect circle = RoundedRect::Oval({0, 0, 10, 10});
  const std::string upperRight = ".....##... .....####. .....####. .....##### .....##### ";
  const std::string lowerHalf = "########## ########## .########. .########. ...####... ";
  const std::string noLowerHalf = ".......... .......... .......... .......... .......... ";
  CHECK(Sheet(circle.rect).Oval(circle, {}, Arc::Of(0, 90)).Sketch() == upperRight + noLowerHalf);
  // Angles run clockwise from twelve, so 270 degrees adds the whole lower half to the upper right
  // quarter.
  CHECK(Sheet(circle.rect).Oval(circle, {}, Arc::Of(0, 270)).Sketch() == upperRight + lowerHalf);
  const std::string upperHalf = "...####... .########. .########. ########## ########## ";
  CHECK(Sheet(circle.rect).Oval(circle, {}, Arc::Of(270, 180)).Sketch() == upperHalf + noLowerHalf);

  const RoundedRect oval = RoundedRect::Oval({-20, -30, 20, 30});
  for (const std::optional<Point> frame : {std::optional<Point>(), std::optional(Point{5, 7})}) {
    Sheet whole(oval.rect);
    whole.Oval(oval, frame);
    // The starts are -360, -315, -271 and so on up to 359. The remainder keeps them odd after the
    // first step, and from -271 on none is a multiple of 45.
    for (int start = -360; start <= 360; start += 45 + start % 2) {
      for (const int angle : {20, 90, 180, 200, 270, 350}) {
        CAPTURE(start);
        CAPTURE(angle);
        Sheet wedge(oval.rect);
        // The arc is given backwards, from its end with a negative angle, and must cover the same
        // pixels as one from start going forward.
        wedge.Oval(oval, frame, Arc::Of(start + angle, -angle));
        CHECK(0 == wedge.Mismatches([&](int x, int y) {
          // The oval is centred on the origin, 30 wide and 20 high to each side. Dividing by these
          // turns it into a circle, so the bearing is measured as on a clock: 0 at twelve, 90 at
          // three. The halves move to the middle of the pixel.
          const double bearing = std::atan2((x + 0.5) / 30, -(y + 0.5) / 20) * 180 / M_PI;
          // A bearing lies between -180 and 180 and a start between -360 and 360, so adding 720
          // keeps the dividend positive. Otherwise fmod would give negative angles.
          const double past = std::fmod(bearing - start + 720, 360);
          const double fromEdge = std::min({past, 360 - past, std::abs(past - angle)});
          // The angle to the nearer edge times the distance from the centre is roughly a length in
          // pixels. Within 3 pixels of an edge the rounding is left open, and the wedge is
          // compared with itself.
          const bool isClose = std::hypot(x, y) * fromEdge * M_PI / 180 < 3;
          return isClose ? wedge.At(x, y) : whole.At(x, y) && past < angle;
        }));
        // Must come after the check above, as it changes the wedge. The rest of the circle is
        // inverted onto it: a pixel in both parts would turn clear and one in neither would stay
        // clear, so equality shows that they meet exactly.
        CHECK(wedge.Oval(oval, frame, Arc::Of(start + angle, 360 - angle)).Matches(whole));
      }
    }
  }
}

TEST_CASE("polygons are closed and filled by the even-odd rule, wherever they are cut") {
  // The last point is not the first one again; the closing edge along the top of the triangle is
  // added by the fill.
  CHECK(Sheet({0, 0, 4, 5}).Polygon({{0, 0}, {4, 4}, {4, 0}}).Sketch() == "#.... ##... ###.. ####. ");
  // The path goes out and comes back on itself, so it encloses nothing.
  CHECK(Sheet({0, 0, 2, 4}).Polygon({{0, 0}, {2, 4}, {0, 0}}).Sketch() == ".... .... ");

  const std::vector<Point> star = {{0, 20}, {40, 32}, {15, 0}, {15, 40}, {40, 8}};
  Sheet whole({0, 0, 40, 40});
  whole.Polygon(star);
  CHECK(whole.At(20, 8) + whole.At(6, 17) + whole.At(33, 17) + whole.At(12, 33) + whole.At(27, 33) == 5);
  // The middle lies inside two turns of the star, an even number, and stays clear. The second
  // point is in the notch between the two lower tips, outside the star.
  CHECK(whole.At(20, 22) + whole.At(20, 36) == 0);
  CHECK(Sheet({17, 9, 35, 26}).Polygon(star).Matches(whole));
}

TEST_CASE("a pattern of bits fills every format in every boolean mode as a pixel-by-pixel model does") {
  constexpr Pattern kUneven = {0xC1, 0x02, 0x7C, 0x08, 0x93, 0x20, 0x45, 0xFF};
  const Ring ring({-1, -9, 9, 280}, {2, 5, 4, 270});
  for (const PixelFormat format : kAllFormats) {
    for (const Pattern& bits : {kUneven, kBlackPattern, kWhitePattern}) {
      for (int mode = kModePatternCopy; mode <= kModeNotPatternBic; ++mode) {
        CAPTURE(format);
        CAPTURE(mode);
        Canvas canvas(format, {-2, -11, 10, 283});
        const Canvas before = canvas;
        const uint32_t ones = PixelMaskOf(canvas.Depth());
        // The low bytes 0x55 and 0xAA are complements, so the two colours still differ when cut to
        // few bits: 1 and 0 at one bit, 5 and 10 at four.
        const uint32_t fore = 0x123455 & ones;
        const uint32_t back = 0x6543AA & ones;
        BlitJob job = {.destination = canvas.Bits(),
                       .drawRect = canvas.bounds,
                       .mode = mode,
                       .forePixel = fore,
                       .backPixel = back};
        SetPatternBits(job, bits);
        const imaging::RegionView region = ring.View();
        const ScratchMark mark;
        // Clipping comes first, and the fill runs only if it succeeds, since the job must already
        // carry the region.
        CHECK((ClipToRegions(job, {&region, 1}) && BlitFillRect(job) == Error::kNone));

        const auto model = [&](int x, int y) {
          const uint32_t old = before.At(x, y);
          // The highest bit of a row is its leftmost pixel, and rows and columns repeat every 8.
          // The canvas starts at negative coordinates, where the mask still counts on evenly: -1 &
          // 7 is 7. A clear bit acts in the inverted modes.
          const bool acts = (bits.rows[y & 7] >> (7 - (x & 7)) & 1) != (mode >= kModeNotPatternCopy);
          // The low two bits of the mode choose the operation, in the order copy, or, xor, bic.
          const uint32_t results[] = {acts ? fore : back, acts ? fore : old, acts ? old ^ ones : old,
                                      acts ? back : old};
          return ring.Has(x, y) ? results[mode & 3] : old;
        };
        CHECK(canvas.Mismatches(model, ones) == 0);
      }
    }
  }
}

TEST_CASE("a tile whose size is no power of two steps its rows through the size mask") {
  // Twelve rows of eight bytes, so the mask is 92: from row 0 the walk goes round rows 0 to 3, from row 13 it
  // starts at row 9 and goes round rows 8 to 11.
  const TileLayout layout = {8, 12, 8};
  std::vector<uint32_t> rows(8 * 12);
  // Each pixel holds the number of its tile row, so the canvas tells directly which row was used.
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = i / 8;
  std::vector<uint8_t> tile(layout.Bytes());
  ExpandPixels(rows, layout, tile);
  // The second start is byte 13 * 8 = 104, and 104 & 92 is 72, row 9. Then 80 and 88 pass
  // unchanged, but 96 & 92 is 64, row 8. From row 0 the walk turns back sooner, as 32 & 92 is 0.
  for (const auto& [top, cycle] : {std::pair{0, std::vector<uint32_t>{0, 1, 2, 3}}, {13, {9, 10, 11, 8}}}) {
    CAPTURE(top);
    Canvas canvas(kIndexed8, {0, 0, 40, 3});
    BlitJob job = {.destination = canvas.Bits(), .drawRect = RectOf(top, 0, 40, 3), .mode = kModePatternCopy};
    job.pattern = {.tile = tile, .layout = layout};
    const ScratchMark mark;
    CHECK(BlitFillRect(job) == Error::kNone);
    // Rows above the rectangle are compared with themselves, so only the filled ones count.
    CHECK(0 == canvas.Mismatches([&](int x, int y) { return y < top ? canvas.At(x, y) : cycle[(y - top) % 4]; }));
  }

  // The walk starts again where a shape starts below the top: a lower half wedge at its middle row, a polygon at
  // its first edge. From row 12 it goes round rows 8 to 11, from row 13 round 9, 10, 11 and 8.
  const auto rowsSeen = [&](auto draw, int from) {
    Canvas canvas(kIndexed8, {0, 0, 24, 3});
    // The rectangle covers the canvas from row 0 for both shapes. A walk begun there would show
    // tile row 0 at row 12 and 1 at row 13, not the 8 and 9 expected below.
    BlitJob job = {.destination = canvas.Bits(), .drawRect = canvas.bounds, .mode = kModePatternCopy};
    job.pattern = {.tile = tile, .layout = layout};
    const ScratchMark mark;
    CHECK(draw(job) == Error::kNone);
    std::vector<uint32_t> seen;
    for (int y = from; y < from + 4; ++y) seen.push_back(canvas.At(1, y));
    return seen;
  };
  const auto lowerHalf = [](BlitJob& job) {
    return RasterizeOvalShape(job, RoundedRect::Oval(job.drawRect), {}, {90, 180});
  };
  const auto square = [](BlitJob& job) {
    const Point corners[] = {{13, 0}, {13, 3}, {17, 3}, {17, 0}};
    return FillPolygon(job, corners);
  };
  CHECK(rowsSeen(lowerHalf, 12) == std::vector<uint32_t>{8, 9, 10, 11});
  CHECK(rowsSeen(square, 13) == std::vector<uint32_t>{9, 10, 11, 8});
}

TEST_CASE("a tile's columns follow its rotation for the map's left edge, whatever its width") {
  // The fill finds a unit through the column mask, from the map's left edge; the tile is turned beforehand by that
  // edge, masked by one less than the width. For widths that are no power of two the two together repeat no width.
  const struct {
    int width;
    PixelFormat format;
  } tiles[] = {{3, kIndexed8}, {3, kArgb}, {5, kIndexed4}, {7, kArgb}, {4, kIndexed8}};
  for (const auto& [width, format] : tiles) {
    // A 24-bit canvas takes its tiles at 32 bits per pixel.
    const TileLayout layout = {width, 1, DepthOf(format) == 24 ? 32 : DepthOf(format)};
    const int rowPixels = layout.RowBytes() * 8 / layout.depth;
    const int unitPixels = 32 / layout.depth;
    std::vector<uint32_t> pattern(width);
    // Counting from 1 makes every column different; the largest value, 7, still fits in four bits.
    for (int i = 0; i < width; ++i) pattern[i] = i + 1;

    for (int left = 0; left < 9; ++left) {
      INFO("width ", width, ", format ", format, ", left ", left);
      std::vector<uint8_t> tile(layout.Bytes());
      ExpandPixels(pattern, layout, tile);
      // For a width of 3 the mask is 2, so a left edge of 3 turns the tile by 2 and one of 5 by
      // nothing.
      const int turn = left & (width - 1);
      RotateTileColumns(layout, turn, tile);

      Canvas canvas(format, RectOf(0, left, 1, left + 20));
      BlitJob job = {.destination = canvas.Bits(), .drawRect = canvas.bounds, .mode = kModePatternCopy};
      job.pattern = {.tile = tile, .layout = layout};
      const ScratchMark mark;
      REQUIRE(BlitFillRect(job) == Error::kNone);
      CHECK(0 == canvas.Mismatches([&](int x, int) {
        const int column = x - left;
        const int unitByte = column / unitPixels * TileLayout::kUnitBytes & static_cast<int>(layout.ColumnMask());
        // The unit's place in the row comes from the mask, the pixel's place inside the unit from
        // the remainder. At 8 bits a unit holds 4 pixels, so column 6 is pixel 2 of the second
        // unit.
        const int inRow = unitByte * 8 / layout.depth + column % unitPixels;
        // The rotation wraps at the end of the stored row, not at the tile's width, so the row
        // length is taken off before the width.
        return pattern[(inRow + turn) % rowPixels % width];
      }));
    }
  }
}

TEST_CASE("a solid fill stops at its rectangle, whether or not that takes whole rows") {
  for (const PixelFormat format : kAllFormats) {
    // The first area spans the canvas from edge to edge and spares only the top and bottom row;
    // the second also leaves columns on both sides.
    for (const Rect& area : {Rect{1, -3, 40, 205}, Rect{2, 4, 37, 201}}) {
      Canvas canvas(format, {0, -3, 41, 205});
      const Canvas before = canvas;
      const uint32_t fore = 0x123455 & PixelMaskOf(canvas.Depth());
      BlitJob job = {.destination = canvas.Bits(), .drawRect = area, .mode = kModePatternCopy, .forePixel = fore};
      const ScratchMark mark;
      CHECK(BlitFillRect(job) == Error::kNone);
      CHECK(0 ==
            canvas.Mismatches([&](int x, int y) { return Contains(area, PointAt(x, y)) ? fore : before.At(x, y); }));
    }
  }
}

TEST_CASE("a pen's mode becomes a pattern mode, or none") {
  // The dither flag is dropped on the way.
  CHECK(PatternModeOfPen(kModeXor | kModeDitherFlag) == kModePatternXor);
  CHECK(PatternModeOfPen(kModeBlend) == (kModeBlend | kModePatternFlag));
  CHECK(PatternModeOfPen(48) == kModePatternHighlight);
  CHECK_FALSE(PatternModeOfPen(16));
  CHECK_FALSE(PatternModeOfPen(-1));
}

TEST_CASE("a client of the span class is given each visible span in place of the engine") {
  // The row routine captures nothing and so cannot reach a local list; a static one it can.
  static std::vector<int> spans;
  const BlitSelector takes = [](BlitJob& job, void*) {
    job.rowRoutine = [](BlitJob& taken) {
      spans.insert(spans.end(), {taken.span.y, taken.span.left, taken.span.right});
      return Error::kNone;
    };
    return true;
  };
  REQUIRE(InsertBlitSelector({takes, nullptr, BlitClass::kSpanFill}));
  // The client reports success but draws nothing, so the sheet must stay clear.
  CHECK(Sheet({0, 2, 2, 5}).Oval(RoundedRect::Oval({0, 0, 10, 10})).Sketch() == "... ... ");
  // The selector stays in force after this case unless it is taken out, and later span fills would
  // go to it.
  ForgetBlitSelectors();
  // Two spans as row, left and right, with the right end excluded. The circle's rows run from 3 to
  // 7 and from 1 to 9, and the sheet cuts them to 3 to 5 and 2 to 5.
  CHECK(spans == std::vector{0, 3, 5, 1, 2, 5});
}

}  // namespace
}  // namespace hvml::pixels
