#pragma once

#include "imaging/regions/region_view.h"
#include "support/bytes.h"
#include "support/pixel_format.h"

namespace hvml::imaging {

/// Keeps one row of a region as a bit mask, and moves it up or down at the cost of the scan lines passed.
///
/// The mask is laid out like a row of a one-bit map whose first pixel is at `origin`. Columns outside [left, right)
/// stay clear. The region's block must not move while the walker is in use.
class RegionRowWalker {
 public:
  /// Whole 32-bit words.
  static constexpr size_t MaskBytes(int right, int origin) {
    return static_cast<size_t>(PaddedRowBytes(std::max(right - origin, 0), 1));
  }

  RegionRowWalker() = default;
  /// `mask` holds MaskBytes(right, origin) bytes, and is cleared here.
  RegionRowWalker(const RegionView& region, ByteSpan mask, int left, int right, int origin);

  /// Makes the mask that of row `y`.
  void Seek(int y);

  ByteView Mask() const { return mask_; }
  /// The rows from SameFrom() up to, but without, SameUntil() all have the present mask.
  int SameFrom() const { return lines_.AtStart() ? INT16_MIN : lines_.PreviousY(); }
  int SameUntil() const { return lines_.NextY(); }

 private:
  void Invert(ScanLineCursor::Columns columns);

  ScanLineCursor lines_;
  ByteSpan mask_;
  int left_ = 0;
  int right_ = 0;
  int origin_ = 0;
};

}  // namespace hvml::imaging
