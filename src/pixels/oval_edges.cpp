/*
 * Each Step adjusts the width from the previous row's, so rows must be stepped in order from the
 * top.
 */
#include "pixels/oval_edges.h"

namespace hvml::pixels {

OvalEdgeStepper::OvalEdgeStepper(const RoundedRect& shape, Point inset) {
  const int dh = std::max<int>(inset.h, 0);
  const int dv = std::max<int>(inset.v, 0);
  const int width = std::max(shape.ovalWidth - 2 * dh, 0);
  const int height = std::max(shape.ovalHeight - 2 * dv, 0);

  topRow_ = shape.rect.top + dv;
  bottomRow_ = shape.rect.bottom - dv;
  left_ = (shape.rect.left + dh) * kOnePixel + width * kHalfAPixel;
  right_ = (shape.rect.right - dh) * kOnePixel - width * kHalfAPixel + kHalfAPixel;

  // A zero width would divide by zero; the huge ratio stands in for it.
  const uint64_t ratio = width == 0 ? INT32_MAX : height * kOnePixel / width;
  distance_ = 1 - height;
  limit_ = 2 * height - 1;
  step_ = ratio * ratio;
  stepIncrement_ = 2 * step_;
}

void OvalEdgeStepper::Step() {
  const auto wholeSum = [&] { return static_cast<int64_t>(sum_ >> 32); };
  while (wholeSum() < limit_) {
    ++width_;
    sum_ += step_;
    step_ += stepIncrement_;
  }
  // Undoes the growth above in reverse order.
  while (wholeSum() > limit_ && width_ > 0) {
    --width_;
    step_ -= stepIncrement_;
    sum_ -= step_;
  }
  // Keeps limit_ at height^2 - distance_^2 without multiplying: height 4 gives 7, 15, 15, 7.
  limit_ -= 4 * distance_ + 4;
  distance_ += 2;
}

}  // namespace hvml::pixels
