#include "pixels/ovals.h"

#include "imaging/geometry/angles.h"
#include "support/fixed_point.h"

namespace hvml::pixels {
namespace {

constexpr int kQuarterCircle = kFullCircle / 4;
constexpr int kHalfCircle = kFullCircle / 2;

struct Extent {
  EdgeX left;
  EdgeX right;
};

/// One row of a shape.
struct RingRow {
  Extent outer;
  std::optional<Extent> hole;
};

/// The rows of a shape from its top down.
class RingRows {
 public:
  RingRows(const RoundedRect& shape, std::optional<Point> frame) : shape_(shape), outer_(shape) {
    if (frame) inner_.emplace(shape, *frame);
  }

  RingRow Next(int y) {
    const bool isInner = inner_ && inner_->HasRow(y);
    if (!shape_.IsStraightAt(y)) {
      outer_.Step();
      if (isInner) inner_->Step();
    }
    RingRow row = {{outer_.Left(), outer_.Right()}};
    // Under a pen of more than half the width the inner edges cross, and there is no hole.
    if (isInner && inner_->Left() <= inner_->Right()) row.hole = {inner_->Left(), inner_->Right()};
    return row;
  }

 private:
  RoundedRect shape_;
  OvalEdgeStepper outer_;
  std::optional<OvalEdgeStepper> inner_;
};

/// One of the two lines from the centre that bound a wedge.
struct Ray {
  /// Degrees from three o'clock: above -180 and up to 180, negative in the upper half.
  int bearing;
  EdgeX x;
  EdgeX step;

  /// At the top row of the oval.
  static Ray Of(const Rect& oval, int angle) {
    const auto aspect = Saturate<Fixed>(oval.Width() * kOnePixel / oval.Height());
    const EdgeX step = math::MultiplyFixed(imaging::SlopeOfDegrees(static_cast<int16_t>(angle)), aspect);
    const int bearing = angle - kQuarterCircle;
    return {bearing > kHalfCircle ? bearing - kFullCircle : bearing,
            ((oval.left + oval.right) >> 1) * kOnePixel - (oval.Height() >> 1) * step, step};
  }

  /// Where it crosses a row of one half of the oval, if it points into that half.
  std::optional<EdgeX> Crossing(int row, bool upperHalf) const {
    const bool crosses = upperHalf ? bearing < 0 : bearing > 0 && bearing < kHalfCircle;
    return crosses ? std::optional(x + row * step) : std::nullopt;
  }
};

class Wedge {
 public:
  Wedge(const Rect& oval, Arc arc)
      : top_(oval.top),
        middle_((oval.top + oval.bottom) >> 1),
        angle_(arc.angle),
        start_(Ray::Of(oval, arc.start)),
        end_(Ray::Of(oval, (arc.start + arc.angle) % kFullCircle)) {}

  /// The first row that can hold some of the wedge.
  int FirstRow(int top) const { return IsInLowerHalf() ? std::max(top, middle_) : top; }

  void FillRow(SpanFiller& filler, int y, const RingRow& row) const {
    const bool upper = y < middle_;
    if (upper ? IsInLowerHalf() : IsInUpperHalf()) return;
    // Clockwise is from left to right above the centre, and the other way below it.
    const std::optional<EdgeX> from = (upper ? start_ : end_).Crossing(y - top_, upper);
    const std::optional<EdgeX> to = (upper ? end_ : start_).Crossing(y - top_, upper);

    const auto fill = [&](EdgeX left, EdgeX right) {
      if (!row.hole) return filler.FillSpan(y, left, right);
      filler.FillSpan(y, left, std::min(right, row.hole->left));
      filler.FillSpan(y, std::max(left, row.hole->right), right);
    };
    const EdgeX left = std::max(row.outer.left, from.value_or(row.outer.left));
    const EdgeX right = std::min(row.outer.right, to.value_or(row.outer.right));
    if (from && to && angle_ > kHalfCircle && right <= left) {
      fill(row.outer.left, right);
      fill(left, row.outer.right);
    } else {
      fill(left, right);
    }
  }

 private:
  bool IsInLowerHalf() const { return start_.bearing >= 0 && start_.bearing + angle_ <= kHalfCircle; }
  bool IsInUpperHalf() const { return end_.bearing <= 0 && end_.bearing - angle_ >= -kHalfCircle; }

  int top_;
  int middle_;
  int angle_;
  Ray start_;
  Ray end_;
};

void FillWholeRow(SpanFiller& filler, int y, const RingRow& row) {
  if (!row.hole) return filler.FillSpan(y, row.outer.left, row.outer.right);
  filler.FillSpan(y, row.outer.left, row.hole->left);
  filler.FillSpan(y, row.hole->right, row.outer.right);
}

}  // namespace

Arc Arc::Of(int start, int angle) {
  if (angle < 0) start += angle;
  return {start >= 0 ? start % kFullCircle : kFullCircle - -start % kFullCircle, std::abs(angle)};
}

Error RasterizeOvalShape(BlitJob& job, const RoundedRect& shape, std::optional<Point> frame, Arc arc) {
  if (!shape.IsDrawable() || arc.angle == 0) return Error::kNone;
  std::optional<Wedge> wedge;
  if (arc.angle < kFullCircle) wedge.emplace(shape.rect, arc);

  SpanFiller filler(job);
  if (wedge) filler.RestartTileAt(wedge->FirstRow(job.drawRect.top));
  RingRows rows(shape, frame);
  for (int y = shape.rect.top; y < job.drawRect.bottom; ++y) {
    const RingRow row = rows.Next(y);
    if (y < job.drawRect.top) continue;
    if (wedge) {
      wedge->FillRow(filler, y, row);
    } else {
      FillWholeRow(filler, y, row);
    }
  }
  return filler.Outcome();
}

}  // namespace hvml::pixels
