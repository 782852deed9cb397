/*
 * Maps points, rectangles and sizes from one rectangle's coordinates to another's, where Between
 * is the only way to get a mapping and so keeps out sides that cannot be scaled.
 */
#include "imaging/geometry/mapping.h"

#include "support/rect_mapping.h"

namespace hvml::imaging {
namespace {

// A side of no length can still be moved, as long as it stays without length.
bool CanScale(int from, int to) { return from != 0 || to == 0; }

int16_t ScaleLength(int16_t length, int from, int to) {
  if (from == to) return length;
  if (length <= 0) return 0;
  // A positive length never vanishes: 1 scaled from 10 to 2 would round to 0, and stays 1.
  return std::max<int16_t>(MapCoordinate(length, 0, from, 0, to), 1);
}

}  // namespace

Result<RectMapping> RectMapping::Between(const Rect& from, const Rect& to) {
  if (!CanScale(from.Width(), to.Width()) || !CanScale(from.Height(), to.Height())) return Error::kBadParameter;
  return RectMapping(from, to);
}

Point RectMapping::operator()(Point point) const {
  return {MapCoordinate(point.v, from_.top, from_.Height(), to_.top, to_.Height()),
          MapCoordinate(point.h, from_.left, from_.Width(), to_.left, to_.Width())};
}

Rect RectMapping::operator()(const Rect& rect) const { return MappedRect(rect, from_, to_); }

Point ScaleSize(Point size, const Rect& from, const Rect& to) {
  if (from.Height() == 0) return size;
  size.v = ScaleLength(size.v, from.Height(), to.Height());
  if (from.Width() != 0) size.h = ScaleLength(size.h, from.Width(), to.Width());
  return size;
}

}  // namespace hvml::imaging
