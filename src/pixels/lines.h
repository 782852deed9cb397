// Lines: the area that the pen sweeps between two points.
#pragma once

#include "pixels/fills.h"

namespace hvml::pixels {

inline constexpr Point kThinPen = {1, 1};

/// A straight edge on its way down, row by row.
struct SlopedEdge {
  EdgeX x;
  EdgeX step;

  /// The edge at the row of `top`, which lies above `bottom`, placed as the left side of a one-pixel line would be.
  static SlopedEdge Between(Point top, Point bottom);
};

/// All that a pen of this size touches between two points, as far as coordinates reach.
Rect PenRectForLine(Point from, Point to, Point penSize);

/// Draws a job whose destinationRect is the PenRectForLine of the points and its pen size. Needs a ScratchMark.
Error BlitLineSegment(BlitJob& job, Point from, Point to);

}  // namespace hvml::pixels
