// Rectangles and points as values. Coordinates are 16 bits wide and wrap, as they do in every stored format.
#pragma once

#include <algorithm>
#include <span>

#include "hvml/types.h"

namespace hvml {

constexpr Point PointAt(int h, int v) { return {static_cast<int16_t>(v), static_cast<int16_t>(h)}; }

constexpr Rect RectOf(int top, int left, int bottom, int right) {
  return {static_cast<int16_t>(top), static_cast<int16_t>(left), static_cast<int16_t>(bottom),
          static_cast<int16_t>(right)};
}

// NOLINTNEXTLINE(readability-suspicious-call-argument): the bottom is the height and the right the width.
constexpr Rect RectOfSize(int width, int height) { return RectOf(0, 0, height, width); }

constexpr Point operator+(Point a, Point b) { return PointAt(a.h + b.h, a.v + b.v); }
constexpr Point operator-(Point a, Point b) { return PointAt(a.h - b.h, a.v - b.v); }

constexpr Rect Offset(const Rect& r, int dh, int dv) {
  return RectOf(r.top + dv, r.left + dh, r.bottom + dv, r.right + dh);
}

constexpr Rect Inset(const Rect& r, int dh, int dv) {
  return RectOf(r.top + dv, r.left + dh, r.bottom - dv, r.right - dh);
}

/// All zeros when the two share no pixel.
constexpr Rect Intersection(const Rect& a, const Rect& b) {
  const Rect common = {std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
                       std::min(a.right, b.right)};
  return common.IsEmpty() ? Rect{} : common;
}

/// The smallest rectangle round the edges of both, empty or not.
constexpr Rect Enclosing(const Rect& a, const Rect& b) {
  return {std::min(a.top, b.top), std::min(a.left, b.left), std::max(a.bottom, b.bottom), std::max(a.right, b.right)};
}

/// From the smallest to the largest coordinates of at least one point.
constexpr Rect BoundsOf(std::span<const Point> points) {
  Rect bounds = {INT16_MAX, INT16_MAX, INT16_MIN, INT16_MIN};
  for (const Point p : points) bounds = Enclosing(bounds, {p.v, p.h, p.v, p.h});
  return bounds;
}

constexpr bool Overlap(const Rect& a, const Rect& b) { return !Intersection(a, b).IsEmpty(); }

constexpr bool Contains(const Rect& r, Point p) {
  return p.v >= r.top && p.v < r.bottom && p.h >= r.left && p.h < r.right;
}

constexpr bool Contains(const Rect& outer, const Rect& inner) {
  return inner.top >= outer.top && inner.left >= outer.left && inner.bottom <= outer.bottom &&
         inner.right <= outer.right;
}

}  // namespace hvml
