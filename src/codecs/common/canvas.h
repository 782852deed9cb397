#pragma once

#include "codecs/common/pixel_map_access.h"
#include "support/geometry.h"

namespace hvml::codecs {

/// Where a band is drawn: a map's pixels, in coordinates that count from the top left of the band's rectangle.
struct Canvas {
  static Canvas Of(const PixelMapRecord& map, const Rect& rect) {
    const Rect inside = Intersection(rect, map.bounds);
    const bool any = !inside.IsEmpty() && map.baseAddress;
    return {.base = map.baseAddress,
            .rowBytes = map.RowBytes(),
            .firstRow = rect.top - map.bounds.top,
            .firstColumn = rect.left - map.bounds.left,
            .top = any ? inside.top - rect.top : 0,
            .left = any ? inside.left - rect.left : 0,
            .bottom = any ? inside.bottom - rect.top : 0,
            .right = any ? inside.right - rect.left : 0};
  }

  /// The map's row that holds row `y`, in which the pixel at `x` is number `firstColumn + x`.
  uint8_t* Row(int y) const { return base + static_cast<ptrdiff_t>(firstRow + y) * rowBytes; }

  uint8_t* base;
  int rowBytes;
  int firstRow;
  int firstColumn;

  // The part of the rectangle that lies in the map, and so may be written.
  int top;
  int left;
  int bottom;
  int right;
};

}  // namespace hvml::codecs
