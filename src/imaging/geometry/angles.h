// Whole degrees, clockwise from straight up, and the slopes (dh / dv) that go with them.
#pragma once

#include "hvml/types.h"
#include "support/result.h"

namespace hvml::imaging {

Fixed SlopeOfDegrees(int16_t angle);
/// From 0 to 180.
int16_t DegreesOfSlope(Fixed slope);

/// kBadParameter for a point beside a rectangle of no width.
Result<int16_t> AngleInRect(const Rect& rect, Point point);

}  // namespace hvml::imaging
