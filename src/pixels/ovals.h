// Ovals, rounded rectangles and their arcs, as spans.
#pragma once

#include "pixels/oval_edges.h"

namespace hvml::pixels {

inline constexpr int kFullCircle = 360;

/// Degrees, clockwise from straight up.
struct Arc {
  int start = 0;  ///< From 0 to 360.
  int angle = kFullCircle;

  /// The same part of the circle for any two angles, with a positive angle or none.
  static Arc Of(int start, int angle);
};

/// Draws a job's part of a shape, or of the ring that a pen of `frame` leaves inside it. Only an oval can have an arc
/// cut from it. Needs a ScratchMark.
Error RasterizeOvalShape(BlitJob& job, const RoundedRect& shape, std::optional<Point> frame, Arc arc = {});

}  // namespace hvml::pixels
