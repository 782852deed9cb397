// Two regions whose scan lines are whatever the input holds, through every operation.
#include <vector>

#include "imaging/regions/region_algebra.h"
#include "imaging/regions/row_walker.h"
#include "support/byte_reader.h"

namespace {

using namespace hvml;
using namespace hvml::imaging;

// The bounds come straight from the input and need not fit the scan lines that follow, of which
// there are at most 255 words. If there is no memory for them, the shape is empty.
RegionShape ReadShape(ByteReader& reader) {
  RegionShape shape = {reader.Rect()};
  if (!shape.data.Resize(reader.U8())) return {};
  for (int16_t& word : shape.data) {
    // Mostly small numbers, so that lines and regions meet.
    const int8_t small = reader.I8();
    // 127 stands for the end mark, -128 announces a full 16-bit word, and other values stand for
    // themselves.
    word = small == INT8_MAX ? kRegionEndMark : small == INT8_MIN ? reader.I16() : small;
  }
  return shape;
}

/// Whatever went in, what comes out is in order: making it again changes nothing.
void CheckSettled(const Result<RegionShape>& shape) {
  // A refused result or a plain rectangle has no scan lines to compare.
  if (!shape || shape->View().IsRect()) return;
  std::vector<Point> points;
  for (ScanLineCursor lines(shape->View()); !lines.AtEnd();) {
    // The line's y is read before Advance moves the cursor past that line.
    const int16_t y = lines.NextY();
    for (const int16_t x : lines.Advance()) points.push_back({y, x});
  }
  if (!SameRegion(ShapeOfPoints(points)->View(), shape->View())) __builtin_trap();
}

// The mask has just the bytes that the walker asks for, so a write beyond them leaves the vector.
void Walk(const RegionView& region, const Rect& span, ByteReader& rows) {
  std::vector<uint8_t> mask(RegionRowWalker::MaskBytes(span.right, span.left));
  RegionRowWalker walker(region, mask, span.left, span.right, span.left);
  // The steps are signed and unordered, so the walker must go back up as well as down.
  for (int step = 0; step < 8; ++step) walker.Seek(rows.I8());
  // The sum is an int, -32769, which is above any row a 16-bit coordinate can name. No bit may
  // stay set there.
  walker.Seek(INT16_MIN - 1);
  if (std::ranges::any_of(mask, [](uint8_t bits) { return bits != 0; })) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ByteReader reader({data, size});
  // The rectangle serves several tests: its left and top are also the distances for insetting and
  // offsetting.
  Rect rect = reader.Rect();
  const auto operation = static_cast<RegionOperation>(reader.U8() % 4);
  const RegionShape a = ReadShape(reader);
  const RegionShape b = ReadShape(reader);

  CheckSettled(CombineShapes(operation, a.View(), b.View()));
  CheckSettled(InsetShape(a.View(), rect.left, rect.top));
  CheckSettled(OffsetShape(a.View(), rect.left, rect.top));
  // The mapping may be refused for the two rectangles, and then this test is left out.
  if (const auto map = RectMapping::Between(b.bounds, rect)) CheckSettled(MapShape(a.View(), *map));
  Contains(a.View(), rect.TopLeft());
  Touches(a.View(), rect);
  Walk(a.View(), rect, reader);
  ClassifyRectInRegion(a.View(), rect);
  return 0;
}
