// Which parts of a sprite layer must be drawn again, in the form in which the blit decompressor takes its mask.
#pragma once

#include <array>
#include <bit>

#include "hvml/blit_codec.h"
#include "support/bytes.h"

namespace hvml::sprites {

/// A block of cells. The most significant bit is the first column, or the first row.
struct Cells {
  uint32_t columns = 0;
  uint32_t rows = 0;
};

class CellGrid {
 public:
  explicit CellGrid(const Rect& bounds) : bounds_(bounds) {
    while (kMaxCells << shift_ < std::max(bounds.Width(), bounds.Height())) ++shift_;
  }

  BlitMaskDescription Layout() const { return {1 << shift_, (bounds_.Height() + (1 << shift_) - 1) >> shift_}; }
  ByteView Mask() const { return {reinterpret_cast<const uint8_t*>(rows_.data()), sizeof rows_}; }

  /// The cells that an area touches when it is grown by `margin` on every side.
  Cells Covering(const Rect& area, int margin = 0) const {
    return {Run(area.left - margin - bounds_.left, area.right + margin - bounds_.left, bounds_.Width()),
            Run(area.top - margin - bounds_.top, area.bottom + margin - bounds_.top, bounds_.Height())};
  }

  bool AnyInvalid() const { return anyInvalid_; }

  bool AnyInvalid(Cells cells) const {
    for (uint32_t rest = cells.rows; rest != 0; rest &= rest - 1) {
      if (rows_[LastRowOf(rest)] & cells.columns) return true;
    }
    return false;
  }

  void Invalidate(Cells cells) {
    for (uint32_t rest = cells.rows; rest != 0; rest &= rest - 1) rows_[LastRowOf(rest)] |= cells.columns;
    anyInvalid_ |= cells.rows != 0 && cells.columns != 0;
  }

  void InvalidateAll() { Invalidate(Covering(bounds_)); }

  void Validate() {
    rows_ = {};
    anyInvalid_ = false;
  }

 private:
  static constexpr int kMaxCells = 32;

  static int LastRowOf(uint32_t rows) { return kMaxCells - 1 - std::countr_zero(rows); }

  /// The cells of the pixels from `start` up to `end`, of the `extent` that there are.
  uint32_t Run(int start, int end, int extent) const {
    start = std::max(start, 0);
    end = std::min(end, extent);
    if (start >= end) return 0;
    const uint32_t fromFirst = ~0u >> (start >> shift_);
    const uint32_t upToLast = ~0u << (kMaxCells - 1 - ((end - 1) >> shift_));
    return fromFirst & upToLast;
  }

  Rect bounds_;
  int shift_ = std::countr_zero(unsigned{kBlitTileUnit});
  std::array<uint32_t, kMaxCells> rows_{};
  bool anyInvalid_ = false;
};

}  // namespace hvml::sprites
