// Converting times between scales.
#pragma once

#include "hvml/time_bases.h"
#include "support/wide.h"

namespace hvml::media {

/// Truncates towards zero, except that on the way to a finer scale a time between two units takes the later one: so
/// converting a time that is not negative back gives the value again. A negative one can come back one unit later:
/// -1 at 600 is -1 at 1000, which is 0 at 600.
inline int64_t RescaleWideTime(int64_t value, TimeScale from, TimeScale to) {
  int32_t remainder = 0;
  const int64_t rescaled = math::Mul64RatioWithRemainder(value, to, from, &remainder);
  const bool saturated = rescaled == INT64_MAX || rescaled == INT64_MIN;
  // Truncation has already taken a negative time to the later unit.
  const bool negative = (value < 0) != ((to ^ from) < 0);
  return to > from && remainder != 0 && !negative && !saturated ? rescaled + 1 : rescaled;
}

/// The smallest and largest times are no bound at all, at every scale.
constexpr bool IsUnbounded(int64_t bound) { return bound == INT64_MIN || bound == INT64_MAX; }

inline int64_t RescaleBound(int64_t bound, TimeScale from, TimeScale to) {
  return IsUnbounded(bound) ? bound : RescaleWideTime(bound, from, to);
}

/// The low word of the result.
inline TimeValue RescaleTime(TimeValue value, TimeScale from, TimeScale to) {
  return static_cast<TimeValue>(RescaleWideTime(value, from, to));
}

/// The time as a signed 32-bit value, or the nearest one when it does not fit: a low word alone would turn 2^31 into
/// a negative time and -2^32 into 0.
constexpr TimeValue NarrowTime(int64_t value) { return Saturate<TimeValue>(value); }

}  // namespace hvml::media
