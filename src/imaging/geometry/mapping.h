// Moving and scaling as one rectangle would have to be to become another.
#pragma once

#include "hvml/types.h"
#include "support/result.h"

namespace hvml::imaging {

class RectMapping {
 public:
  /// kBadParameter when a side of no length would have to be scaled.
  static Result<RectMapping> Between(const Rect& from, const Rect& to);

  /// Rounds to the nearest coordinate, and saturates.
  Point operator()(Point point) const;
  Rect operator()(const Rect& rect) const;

 private:
  RectMapping(const Rect& from, const Rect& to) : from_(from), to_(to) {}

  Rect from_;
  Rect to_;
};

/// Scales a height and a width. A source without height leaves both alone; one without width, the width.
Point ScaleSize(Point size, const Rect& from, const Rect& to);

}  // namespace hvml::imaging
