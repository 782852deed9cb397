// Making regions: from inversion points, from other regions and from one-bit images.
//
// A result that no region record could hold fails with kRegionTooLarge.
#pragma once

#include "imaging/geometry/mapping.h"
#include "imaging/regions/region_view.h"
#include "support/buffer.h"
#include "support/bytes.h"
#include "support/result.h"

namespace hvml::imaging {

/// A region in storage of its own.
struct RegionShape {
  Rect bounds{};
  Buffer<int16_t> data;

  RegionView View() const { return {bounds, {data.data(), data.size()}}; }
};

/// Inversion points on their way to becoming a region. A failure sticks.
class RegionBuilder {
 public:
  bool Ok() const { return !Failed(error_); }

  /// Coordinates are pinned to those that a region can hold.
  void Add(int y, int x);

  Result<RegionShape> Finish();

 private:
  Buffer<Point> points_;
  Error error_ = Error::kNone;
};

/// The points may come in any order; those that coincide cancel in pairs.
Result<RegionShape> ShapeOfPoints(std::span<const Point> points);
/// The set pixels of rows that start at the left edge of `bounds`.
Result<RegionShape> ShapeOfBitImage(const uint8_t* pixels, size_t rowBytes, const Rect& bounds);

Result<RegionShape> OffsetShape(const RegionView& region, int dh, int dv);
Result<RegionShape> MapShape(const RegionView& region, const RectMapping& map);

/// Calls `visit` with each inversion point of a region.
template <typename Visit>
void ForEachInversionPoint(const RegionView& region, Visit visit) {
  for (ScanLineCursor lines(region); !lines.AtEnd();) {
    const int16_t y = lines.NextY();
    const ScanLineCursor::Columns columns = lines.Advance();
    for (const int16_t x : columns.first(columns.size() / 2 * 2)) visit(Point{y, x});
  }
}

}  // namespace hvml::imaging
