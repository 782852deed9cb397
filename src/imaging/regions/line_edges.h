// A line as one side of a region's outline.
#pragma once

#include "hvml/types.h"
#include "support/fixed_point.h"

namespace hvml::imaging {

/// Calls `step(y, x1, x2)` for each horizontal stretch of the staircase that stands for the line.
template <typename Step>
void ForEachStairStep(Point from, Point to, Step step) {
  if (from.h == to.h) return;
  if (from.v > to.v) std::swap(from, to);

  int column = from.h;
  if (from.v != to.v) {
    const Fixed slope = math::DivideFixed(to.h - from.h, to.v - from.v);
    int64_t x = int64_t{from.h} * kFixedOne + (slope >> 1) + kFixedOne / 2;
    if (slope < -kFixedOne) x += kFixedOne;
    if (slope >= 0 && slope < kFixedOne) x += slope;

    for (int y = from.v; y < to.v; ++y, x += slope) {
      const int next = static_cast<int>(x >> math::kFixedBits);
      if (next != column) step(y, column, next);
      column = next;
    }
  }
  step(to.v, column, to.h);
}

}  // namespace hvml::imaging
