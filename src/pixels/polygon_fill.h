// The inside of a polygon, by the even-odd rule, as spans.
#pragma once

#include "pixels/blit_job.h"

namespace hvml::pixels {

/// Draws a job's part of the polygon, which is closed if its points do not close it. Needs a ScratchMark.
Error FillPolygon(BlitJob& job, std::span<const Point> points);

}  // namespace hvml::pixels
