// The two sides of an oval, or of a rectangle whose corners are an oval's quarters, found row by row by additions
// alone.
#pragma once

#include "pixels/fills.h"

namespace hvml::pixels {

/// An oval or a rounded rectangle. The corner oval is no larger than the rectangle.
struct RoundedRect {
  Rect rect;
  int ovalWidth;
  int ovalHeight;

  static RoundedRect Oval(const Rect& rect) { return {rect, rect.Width(), rect.Height()}; }

  /// The arithmetic of the edges has no room for a higher corner oval.
  bool IsDrawable() const { return !rect.IsEmpty() && ovalHeight <= INT16_MAX; }

  /// Whether a row lies between the corners, where the sides are straight.
  bool IsStraightAt(int y) const {
    return y >= rect.top + ovalHeight / 2 && y < rect.bottom - ovalHeight + ovalHeight / 2;
  }
};

class OvalEdgeStepper {
 public:
  /// The edges of a drawable shape, or those that lie an `inset` inside them.
  explicit OvalEdgeStepper(const RoundedRect& shape, Point inset = {});

  bool HasRow(int y) const { return y >= topRow_ && y < bottomRow_; }

  /// Moves on to the next row of the corner oval, the first time to its top row.
  void Step();

  EdgeX Left() const { return left_ - width_ * kHalfAPixel; }
  EdgeX Right() const { return right_ + width_ * kHalfAPixel; }

 private:
  int topRow_;
  int bottomRow_;
  /// Where the edges are while the oval has no width.
  EdgeX left_;
  EdgeX right_;

  // A row is as wide as it can be while (width x ratio)^2 stays within height^2 - (twice its distance from the
  // middle)^2, the ratio being the oval's height over its width.

  int width_ = 0;
  int64_t distance_;
  int64_t limit_;
  /// These three are 32.32: the left side of the above, what the next pixel of width adds to it, and twice ratio^2.
  uint64_t sum_ = 0;
  uint64_t step_;
  uint64_t stepIncrement_;
};

/// Calls `edge(y, left, right)` for horizontal edges that, each inverting all below it, make up a drawable shape.
template <typename Edge>
void ForEachOutlineEdge(const RoundedRect& shape, Edge edge) {
  OvalEdgeStepper stepper(shape);
  int left = ColumnOf(stepper.Left());
  int right = ColumnOf(stepper.Right());
  edge(shape.rect.top, left, right);

  for (int y = shape.rect.top; y < shape.rect.bottom; ++y) {
    if (shape.IsStraightAt(y)) continue;
    stepper.Step();
    // The right side waits for the left one to move.
    if (ColumnOf(stepper.Left()) == left) continue;
    edge(y, left, right);
    left = ColumnOf(stepper.Left());
    right = ColumnOf(stepper.Right());
    edge(y, left, right);
  }
  edge(shape.rect.bottom, left, right);
}

}  // namespace hvml::pixels
