/*
 * Builds regions from loose inversion points, bit images and other regions. Apart from rectangles
 * and empty input, which take short cuts, everything passes through RegionBuilder: Add pins and
 * collects points, then Finish sorts them, cancels pairs and picks the empty, rectangular or scan
 * line form. Callers may therefore add points in any order and check for failure once, at the end.
 */
#include "imaging/regions/region_shape.h"

#include <bit>

#include "support/geometry.h"

namespace hvml::imaging {
namespace {

constexpr size_t kCornerCount = 4;
constexpr size_t kMaxRecordBytes = UINT16_MAX - 1;
/// More than any record holds, or any recording collects.
constexpr size_t kMaxPoints = kMaxRecordBytes / sizeof(int16_t);

// Stays below the end mark, so that no coordinate can be mistaken for it.
int16_t Pin(int coordinate) { return std::clamp(coordinate, INT16_MIN, kRegionEndMark - 1); }

bool ComesBefore(Point a, Point b) { return a.v != b.v ? a.v < b.v : a.h < b.h; }

void SortAndCancel(Buffer<Point>& points) {
  if (!std::ranges::is_sorted(points, ComesBefore)) std::ranges::sort(points, ComesBefore);
  size_t kept = 0;
  for (const Point point : points) {
    // Equal points are neighbours after sorting, so three of them leave one and two leave none.
    // Writing in place works because `kept` never passes the point being read.
    if (kept > 0 && points[kept - 1] == point) {
      --kept;
    } else {
      points[kept++] = point;
    }
  }
  points.Truncate(kept);
}

Result<RegionShape> EncodeScanLines(std::span<const Point> points) {
  // Also true one past the last point, so that the final line gets its end mark. The points must
  // already be sorted.
  const auto startsLine = [&](size_t i) { return i == 0 || i == points.size() || points[i].v != points[i - 1].v; };
  // Each line costs two words beyond its columns, its y and its end mark, and one more mark closes
  // the region. An L shape with six points on three lines takes 6 + 1 + 6 = 13 words.
  size_t words = points.size() + 1;
  for (size_t i = 0; i < points.size(); ++i) words += startsLine(i) ? 2 : 0;
  if (sizeof(RegionRecord) + words * sizeof(int16_t) > kMaxRecordBytes) return Error::kRegionTooLarge;

  RegionShape shape = {BoundsOf(points)};
  if (!shape.data.Resize(words)) return Error::kOutOfMemory;
  int16_t* word = shape.data.data();
  for (size_t i = 0; i < points.size(); ++i) {
    if (startsLine(i)) *word++ = points[i].v;
    *word++ = points[i].h;
    if (startsLine(i + 1)) *word++ = kRegionEndMark;
  }
  *word = kRegionEndMark;
  return shape;
}

/// Adds the edges of the columns in which two rows of an image differ. A null row is blank.
void AddRowChanges(RegionBuilder& builder, const uint8_t* above, const uint8_t* row, int y, int left, int width) {
  uint8_t previous = 0;
  // Running to x == width gives a last blank step, which closes a run that touches the right edge
  // when the width is a multiple of 8.
  for (int x = 0; x <= width; x += 8) {
    uint8_t changed = 0;
    if (x < width) changed = (above ? above[x / 8] : 0) ^ (row ? row[x / 8] : 0);
    // Clears padding bits beyond the width: with 3 columns left, only the top three bits remain.
    if (width - x < 8) changed &= ~(0xFF >> (width - x));

    // A bit is an edge where it differs from its left neighbour, the first bit being compared with
    // the last of the previous byte. A change of 00111100 gives 00100010, so edges at columns 2
    // and 6.
    for (uint8_t edges = changed ^ (changed >> 1 | previous << 7); edges != 0;) {
      const int bit = std::countl_zero(edges);
      builder.Add(y, left + x + bit);
      edges ^= 0x80 >> bit;
    }
    previous = changed;
  }
}

}  // namespace

void RegionBuilder::Add(int y, int x) {
  if (points_.size() == kMaxPoints) {
    error_ = Error::kRegionTooLarge;
  } else if (!points_.Push({Pin(y), Pin(x)})) {
    error_ = Error::kOutOfMemory;
  }
}

Result<RegionShape> RegionBuilder::Finish() {
  TRY(error_);
  SortAndCancel(points_);
  if (points_.size() < kCornerCount) return RegionShape();
  // Four sorted points are the corners of a rectangle, with the top left first and the bottom
  // right last.
  if (points_.size() == kCornerCount) return RegionShape{{points_[0].v, points_[0].h, points_[3].v, points_[3].h}};
  return EncodeScanLines(points_);
}

Result<RegionShape> ShapeOfPoints(std::span<const Point> points) {
  RegionBuilder builder;
  for (const Point point : points) builder.Add(point.v, point.h);
  return builder.Finish();
}

Result<RegionShape> ShapeOfBitImage(const uint8_t* pixels, size_t rowBytes, const Rect& bounds) {
  if (bounds.IsEmpty()) return RegionShape();
  const int width = std::min<size_t>(bounds.Width(), rowBytes * 8);
  RegionBuilder builder;
  const uint8_t* above = nullptr;
  // The extra pass at the bottom compares the last row with a blank one, which adds the closing
  // edges.
  for (int y = bounds.top; y <= bounds.bottom && builder.Ok(); ++y) {
    const uint8_t* row = y < bounds.bottom ? pixels + (y - bounds.top) * rowBytes : nullptr;
    AddRowChanges(builder, above, row, y, bounds.left, width);
    above = row;
  }
  return builder.Finish();
}

Result<RegionShape> OffsetShape(const RegionView& region, int dh, int dv) {
  if (region.IsRect()) return RegionShape{Offset(region.bounds, dh, dv)};
  RegionBuilder builder;
  ForEachInversionPoint(region, [&](Point point) { builder.Add(point.v + dv, point.h + dh); });
  return builder.Finish();
}

Result<RegionShape> MapShape(const RegionView& region, const RectMapping& map) {
  // The wide open rectangle stands for no limit, so it is kept rather than scaled.
  if (region.IsRect()) return RegionShape{region.bounds == kWideOpenRect ? kWideOpenRect : map(region.bounds)};
  RegionBuilder builder;
  // Mapping can make points coincide or change their order; Finish cancels and sorts them again.
  ForEachInversionPoint(region, [&](Point point) {
    const Point mapped = map(point);
    builder.Add(mapped.v, mapped.h);
  });
  return builder.Finish();
}

}  // namespace hvml::imaging
