// Reading a region's scan lines. Nothing here trusts them: malformed ones give some shape, never a stray access.
#pragma once

#include <algorithm>
#include <span>

#include "hvml/regions.h"

namespace hvml::imaging {

struct RegionView {
  Rect bounds{};
  /// What follows the record's header; nothing for a rectangular region.
  std::span<const int16_t> data;

  /// The region in a block of `blockBytes`, whatever its size field claims.
  static RegionView Of(const RegionRecord& record, size_t blockBytes) {
    const size_t bytes = std::max(std::min<size_t>(record.size, blockBytes), sizeof record);
    return {record.bounds, {reinterpret_cast<const int16_t*>(&record + 1), (bytes - sizeof record) / sizeof(int16_t)}};
  }

  bool IsRect() const { return data.empty(); }
  bool IsEmpty() const { return bounds.IsEmpty(); }
};

/// Stands between two scan lines, and steps over one at a time in either direction.
class ScanLineCursor {
 public:
  /// The inversion points of one line.
  using Columns = std::span<const int16_t>;

  ScanLineCursor() = default;
  /// A rectangular region reads as two lines.
  explicit ScanLineCursor(const RegionView& region);

  bool AtStart() const { return position_ == 0; }
  bool AtEnd() const { return NextY() == kRegionEndMark; }
  /// kRegionEndMark after the last line.
  int NextY() const { return position_ < Data().size() ? Data()[position_] : kRegionEndMark; }
  /// Not at the start.
  int PreviousY() const { return Data()[PreviousLine()]; }

  /// Not at the end.
  Columns Advance();
  /// Not at the start.
  Columns Retreat();

 private:
  std::span<const int16_t> Data() const { return data_.empty() ? std::span<const int16_t>(rectLines_) : data_; }
  size_t PreviousLine() const;
  Columns ColumnsOfLine(size_t start) const;

  std::span<const int16_t> data_;
  int16_t rectLines_[8] = {kRegionEndMark};
  size_t position_ = 0;
};

bool Contains(const RegionView& region, Point point);
/// Whether any pixel of `rect` is in the region.
bool Touches(const RegionView& region, const Rect& rect);

enum class Coverage {
  kNothing = -1,  ///< No pixel of the rectangle is in the region.
  kWhole = 0,     ///< Every pixel of the rectangle, as it now stands, is.
  kPartial = 1,   ///< Rows need a mask.
};

/// Narrows `rect` where that makes the answer kWhole.
Coverage ClassifyRectInRegion(const RegionView& region, Rect& rect);
/// The same for what several regions share. Rectangular ones are passed over: the caller has clipped to all bounds.
Coverage ClassifyRectInRegions(std::span<const RegionView> regions, Rect& rect);

}  // namespace hvml::imaging
