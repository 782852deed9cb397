// Carrying whole coordinates from one rectangle into another, in proportion.
#pragma once

#include "support/geometry.h"

namespace hvml {

/// Rounds to the nearest, away from the origin at a half, and stops at the ends of the range. `fromExtent` is not zero
/// unless `toExtent` is.
constexpr int16_t MapCoordinate(int value, int fromOrigin, int fromExtent, int toOrigin, int toExtent) {
  int64_t distance = value - fromOrigin;
  if (toExtent != fromExtent) {
    const int64_t scaled = (toExtent * std::max(distance, -distance) + fromExtent / 2) / fromExtent;
    distance = distance < 0 ? -scaled : scaled;
  }
  const int64_t mapped = toOrigin + distance;
  return static_cast<int16_t>(std::clamp<int64_t>(mapped, INT16_MIN, INT16_MAX));
}

constexpr Rect MappedRect(const Rect& rect, const Rect& from, const Rect& to) {
  const auto v = [&](int value) { return MapCoordinate(value, from.top, from.Height(), to.top, to.Height()); };
  const auto h = [&](int value) { return MapCoordinate(value, from.left, from.Width(), to.left, to.Width()); };
  return {v(rect.top), h(rect.left), v(rect.bottom), h(rect.right)};
}

}  // namespace hvml
