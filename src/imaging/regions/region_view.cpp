/*
 * Answers questions about a region from its scan lines: a y, the columns where inside and outside
 * swap from that row down, and an end mark. ScanLineCursor steps over them, and gives a rectangle
 * two lines of its own so that both kinds of region read alike. The point test and the
 * classification fold the lines from the top, each line flipping what those above it left. The
 * touch test leaves the folding to RegionRowWalker, a strip of columns at a time.
 */
#include "imaging/regions/region_view.h"

#include <array>

#include "imaging/regions/row_walker.h"
#include "support/geometry.h"

namespace hvml::imaging {
namespace {

/// A row between two columns, as long as it is simple enough to be a single span.
class RowSlice {
  /// More edges inside the columns than this, and the slice is taken to be partly covered.
  static constexpr size_t kMostEdges = 64;

 public:
  RowSlice(int left, int right) : left_(left), right_(right) {}

  /// False when there are too many edges to follow.
  bool Invert(ScanLineCursor::Columns columns) {
    // Columns at or before left_ flip the whole slice, and those from right_ on do not matter. For
    // a slice from 10 to 20, a line with 5 and 15 sets startsInside_ and leaves the one edge 15,
    // which Narrow() turns into 10 to 15.
    for (const int16_t x : columns) {  // NOLINT(readability-use-anyofallof): each edge changes the slice.
      if (x <= left_) {
        startsInside_ = !startsInside_;
      } else if (x < right_ && !InvertEdge(x)) {
        return false;
      }
    }
    return true;
  }

  /// Whether a scan line would change the slice.
  bool IsCrossedBy(ScanLineCursor::Columns columns) const {
    // Starting from an empty slice, whatever remains is a change. With left_ at 10, columns 0 and
    // 5 cancel out, while 0 and 30 do not.
    RowSlice change(left_, right_);
    return !change.Invert(columns) || change.startsInside_ || change.count_ > 0;
  }

  Coverage Narrow(Rect& rect) const {
    // A single span has two ends, the left border being one of them if the slice starts inside. A
    // sum of three means a gap.
    if (count_ + startsInside_ > 2) return Coverage::kPartial;
    if (count_ == 0) return startsInside_ ? Coverage::kWhole : Coverage::kNothing;
    if (startsInside_) {
      rect.right = edges_[0];
    } else if (count_ == 1) {
      rect.left = edges_[0];
    } else {
      // InvertEdge() fills a hole with the last edge, so the edges are in no particular order.
      rect.left = std::min(edges_[0], edges_[1]);
      rect.right = std::max(edges_[0], edges_[1]);
    }
    return Coverage::kWhole;
  }

 private:
  bool InvertEdge(int16_t x) {
    const auto end = edges_.begin() + count_;
    if (const auto same = std::find(edges_.begin(), end, x); same != end) {
      *same = edges_[--count_];
      return true;
    }
    if (count_ == edges_.size()) return false;
    edges_[count_++] = x;
    return true;
  }

  int left_;
  int right_;
  bool startsInside_ = false;
  // Only the first count_ entries have been set.
  std::array<int16_t, kMostEdges> edges_;
  size_t count_ = 0;
};

/// The widest strip whose mask fits on the stack.
constexpr int kStripWidth = 4096;

bool TouchesStrip(const RegionView& region, const Rect& strip) {
  uint8_t storage[kStripWidth / 8];
  const ByteSpan mask(storage, RegionRowWalker::MaskBytes(strip.right, strip.left));
  RegionRowWalker walker(region, mask, strip.left, strip.right, strip.left);
  // Rows up to the next scan line share a mask, so each mask is tested once, however many rows it
  // covers.
  for (int y = strip.top; y < strip.bottom; y = walker.SameUntil()) {
    walker.Seek(y);
    if (std::ranges::any_of(mask, [](uint8_t bits) { return bits != 0; })) return true;
  }
  return false;
}

}  // namespace

ScanLineCursor::ScanLineCursor(const RegionView& region) : data_(region.data) {
  if (!region.IsRect()) return;
  Rect r = region.bounds;
  // Kept below the end mark, or a coordinate would read as the end of a line. Top 2, left 3,
  // bottom 5, right 9 becomes 2 3 9 mark, 5 3 9 mark: the second line cancels the first.
  r.bottom = std::min<int16_t>(r.bottom, kRegionEndMark - 1);
  r.right = std::min<int16_t>(r.right, kRegionEndMark - 1);
  if (r.IsEmpty()) return;
  const int16_t lines[] = {r.top, r.left, r.right, kRegionEndMark, r.bottom, r.left, r.right, kRegionEndMark};
  std::ranges::copy(lines, rectLines_);
}

ScanLineCursor::Columns ScanLineCursor::Advance() {
  const Columns columns = ColumnsOfLine(position_);
  position_ += columns.size() + 2;  // With the y and the end mark, even if the data stops short of that.
  return columns;
}

ScanLineCursor::Columns ScanLineCursor::Retreat() {
  position_ = PreviousLine();
  return ColumnsOfLine(position_);
}

size_t ScanLineCursor::PreviousLine() const {
  // Steps back over the end mark just passed. It stays within the data even if the last line has
  // no mark, since Advance() counted one all the same.
  size_t start = position_ - 2;
  while (start > 0 && Data()[start - 1] != kRegionEndMark) --start;
  return start;
}

ScanLineCursor::Columns ScanLineCursor::ColumnsOfLine(size_t start) const {
  const Columns rest = Data().subspan(start + 1);
  return {rest.begin(), std::ranges::find(rest, kRegionEndMark)};
}

bool Contains(const RegionView& region, Point point) {
  if (!hvml::Contains(region.bounds, point)) return false;
  if (region.IsRect()) return true;
  bool inside = false;
  for (ScanLineCursor lines(region); lines.NextY() <= point.v;) {
    for (const int16_t x : lines.Advance()) inside ^= x <= point.h;
  }
  return inside;
}

bool Touches(const RegionView& region, const Rect& rect) {
  const Rect common = Intersection(rect, region.bounds);
  if (region.IsRect()) return !common.IsEmpty();
  for (int left = common.left; left < common.right; left += kStripWidth) {
    const int right = std::min<int>(left + kStripWidth, common.right);
    if (TouchesStrip(region, RectOf(common.top, left, common.bottom, right))) return true;
  }
  return false;
}

Coverage ClassifyRectInRegion(const RegionView& region, Rect& rect) {
  if (region.IsRect()) rect = Intersection(rect, region.bounds);
  if (rect.IsEmpty()) return Coverage::kNothing;
  if (region.IsRect()) return Coverage::kWhole;

  ScanLineCursor lines(region);
  RowSlice topRow(rect.left, rect.right);
  while (lines.NextY() <= rect.top) {
    if (!topRow.Invert(lines.Advance())) return Coverage::kPartial;
  }
  // Any change below the top row means that the rows differ, and no single rectangle can describe
  // them.
  while (lines.NextY() < rect.bottom) {
    if (topRow.IsCrossedBy(lines.Advance())) return Coverage::kPartial;
  }
  return topRow.Narrow(rect);
}

Coverage ClassifyRectInRegions(std::span<const RegionView> regions, Rect& rect) {
  const RegionView* shaped = nullptr;
  for (const RegionView& region : regions) {
    if (region.IsRect()) continue;
    if (shaped) return Coverage::kPartial;
    shaped = &region;
  }
  return shaped ? ClassifyRectInRegion(*shaped, rect) : Coverage::kWhole;
}

}  // namespace hvml::imaging
