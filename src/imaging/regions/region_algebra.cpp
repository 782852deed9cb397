#include "imaging/regions/region_algebra.h"

#include "support/checked.h"
#include "support/geometry.h"

namespace hvml::imaging {
namespace {

using Edges = std::span<const int16_t>;

/// The columns at which one row of a region begins and ends to be inside, from left to right.
class EdgeRow {
 public:
  Edges View() const { return {edges_, count_}; }
  bool Overflowed() const { return overflowed_; }
  void Clear() { count_ = 0; }

  /// Adds an edge at the right end. Two in one place cancel.
  void Toggle(int16_t x) {
    if (count_ > 0 && edges_[count_ - 1] == x) {
      --count_;
    } else if (count_ < kCapacity) {
      edges_[count_++] = x;
    } else {
      overflowed_ = true;
    }
  }

  void Assign(const EdgeRow& other) {
    count_ = std::ranges::copy(other.View(), edges_).out - edges_;
    overflowed_ |= other.overflowed_;
  }

 private:
  static constexpr size_t kCapacity = 3071;

  int16_t edges_[kCapacity];
  size_t count_ = 0;
  bool overflowed_ = false;
};

bool IsInside(RegionOperation operation, bool inA, bool inB) {
  switch (operation) {
    case RegionOperation::kIntersection: return inA && inB;
    case RegionOperation::kDifference: return inA && !inB;
    case RegionOperation::kUnion: return inA || inB;
    case RegionOperation::kExclusiveOr: return inA != inB;
  }
  return false;
}

void CombineRows(RegionOperation operation, Edges a, Edges b, EdgeRow& result) {
  result.Clear();
  bool inside = false;
  // A row is inside after an odd number of its edges.
  for (size_t i = 0, j = 0; i < a.size() || j < b.size();) {
    const int16_t x = std::min(i < a.size() ? a[i] : kRegionEndMark, j < b.size() ? b[j] : kRegionEndMark);
    if (i < a.size() && a[i] == x) ++i;
    if (j < b.size() && b[j] == x) ++j;
    if (IsInside(operation, i % 2, j % 2) == inside) continue;
    inside = !inside;
    result.Toggle(x);
  }
}

void InsetRow(Edges edges, int amount, EdgeRow& result) {
  const auto pin = [](int x) { return std::min<int16_t>(Saturate<int16_t>(x), kRegionEndMark - 1); };
  result.Clear();
  int16_t previousEnd = INT16_MIN;
  for (size_t i = 0; i + 1 < edges.size(); i += 2) {
    // A span that has grown into the one before starts where that ends, and so joins it.
    const int16_t start = std::max(pin(edges[i] + amount), previousEnd);
    const int16_t end = pin(edges[i + 1] - amount);
    if (start >= end) continue;
    result.Toggle(start);
    result.Toggle(end);
    previousEnd = end;
  }
}

/// Follows a region's rows from the top down.
class RowReader {
 public:
  explicit RowReader(const RegionView& region) : lines_(region) {}

  int NextY() const { return lines_.NextY(); }
  const EdgeRow& Row() const { return row_; }

  void AdvanceIfAt(int y, EdgeRow& scratch) {
    if (lines_.NextY() != y) return;
    CombineRows(RegionOperation::kExclusiveOr, row_.View(), lines_.Advance(), scratch);
    row_.Assign(scratch);
  }

 private:
  ScanLineCursor lines_;
  EdgeRow row_;
};

/// Calls `makeRow(a's edges, b's edges, result)` at each scan line of either region, and `addPoint(y, x)` wherever the
/// result differs from the row above.
template <typename MakeRow, typename AddPoint>
Error MergeRows(const RegionView& regionA, const RegionView& regionB, MakeRow makeRow, AddPoint addPoint) {
  RowReader a(regionA);
  RowReader b(regionB);
  EdgeRow above, row, scratch;
  for (int y; (y = std::min(a.NextY(), b.NextY())) != kRegionEndMark;) {
    a.AdvanceIfAt(y, scratch);
    b.AdvanceIfAt(y, scratch);
    makeRow(a.Row().View(), b.Row().View(), row);
    CombineRows(RegionOperation::kExclusiveOr, above.View(), row.View(), scratch);
    if (row.Overflowed() || scratch.Overflowed()) return Error::kRegionTooLarge;

    const Edges changes = scratch.View();
    for (const int16_t x : changes.first(changes.size() / 2 * 2)) addPoint(y, x);
    above.Assign(row);
  }
  return Error::kNone;
}

/// Insets every row, and exchanges rows and columns so that a second pass does the other direction.
Result<RegionShape> InsetRowsAndTranspose(const RegionView& region, int amount) {
  RegionBuilder builder;
  TRY(MergeRows(
      region, RegionView(), [&](Edges edges, Edges, EdgeRow& row) { InsetRow(edges, amount, row); },
      [&](int y, int x) { builder.Add(x, y); }));
  return builder.Finish();
}

Rect InsetBounds(const Rect& r, int dh, int dv) {
  const Rect inset = {Saturate<int16_t>(r.top + dv), Saturate<int16_t>(r.left + dh), Saturate<int16_t>(r.bottom - dv),
                      Saturate<int16_t>(r.right - dh)};
  return inset.IsEmpty() ? Rect{} : inset;
}

}  // namespace

bool SameRegion(const RegionView& a, const RegionView& b) {
  return a.bounds == b.bounds && std::ranges::equal(a.data, b.data);
}

std::optional<RegionView> CombineAtOnce(RegionOperation operation, const RegionView& a, const RegionView& b) {
  using enum RegionOperation;
  constexpr RegionView kEmpty;
  if (a.IsEmpty() && b.IsEmpty()) return a;
  if (b.IsEmpty()) return operation == kIntersection ? kEmpty : a;
  if (a.IsEmpty()) return operation == kIntersection ? kEmpty : operation == kDifference ? a : b;
  if (SameRegion(a, b)) return IsInside(operation, true, true) ? a : kEmpty;

  const Rect common = Intersection(a.bounds, b.bounds);
  if (operation == kDifference && common.IsEmpty()) return a;
  if (operation == kIntersection && (common.IsEmpty() || (a.IsRect() && b.IsRect()))) return RegionView{common};
  return std::nullopt;
}

Result<RegionShape> CombineShapes(RegionOperation operation, const RegionView& a, const RegionView& b) {
  RegionBuilder builder;
  TRY(MergeRows(
      a, b, [&](Edges rowA, Edges rowB, EdgeRow& row) { CombineRows(operation, rowA, rowB, row); },
      [&](int y, int x) { builder.Add(y, x); }));
  return builder.Finish();
}

Result<RegionShape> InsetShape(const RegionView& region, int dh, int dv) {
  if (region.IsRect()) return RegionShape{InsetBounds(region.bounds, dh, dv)};
  const RegionShape transposed = TRY(InsetRowsAndTranspose(region, dh));
  return InsetRowsAndTranspose(transposed.View(), dv);
}

}  // namespace hvml::imaging
