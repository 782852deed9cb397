// Mapping points and rectangles through a matrix.
#include "support/matrix.h"
#include "support/wide.h"

namespace hvml::math {
namespace {

// Carries points and rectangles through a matrix, in place. MatrixKindOf picks MapAffine, or
// MapPerspective with its division by w; a rectangle travels as four corners and comes back as
// their bounds. The integer versions widen to Fixed, take the same path and round the result.
Fixed SaturatingAdd(Fixed a, Fixed b) { return Saturate<Fixed>(int64_t{a} + b); }

FixedPoint MapAffine(const Matrix& matrix, MatrixKind kind, FixedPoint p) {
  const auto& m = matrix.m;
  if (kind >= MatrixKind::kLinear) {
    const auto along = [&](int axis) {
      return WrappingAdd(WrappingAdd(MultiplyFixed(p.x, m[0][axis]), MultiplyFixed(p.y, m[1][axis])), m[2][axis]);
    };
    return {along(0), along(1)};
  }
  // Scaling comes before the translation, which is therefore not scaled. Only the upright kinds
  // get here.
  if (kind >= MatrixKind::kScale) p = {MultiplyFixed(p.x, m[0][0]), MultiplyFixed(p.y, m[1][1])};
  return {SaturatingAdd(p.x, m[2][0]), SaturatingAdd(p.y, m[2][1])};
}

std::optional<FixedPoint> MapPerspective(const Matrix& matrix, FixedPoint p) {
  const auto& m = matrix.m;
  const Fixed slope = WrappingAdd(MultiplyFract(p.x, m[0][2]), MultiplyFract(p.y, m[1][2]));
  const Fixed w = WrappingAdd(slope, FractToFixed(m[2][2]));
  // At w = 0 a point lies on the horizon and below that behind it, so it has no image.
  if (w <= 0) return std::nullopt;

  const auto along = [&](int axis) {
    const int64_t ofX = int64_t{p.x} * m[0][axis];
    // A product of two Fixed values has 32 bits of fraction; multiplying the translation by
    // kFixedOne matches that. Dividing by w, with 16, leaves a Fixed.
    const int64_t rest = int64_t{p.y} * m[1][axis] + int64_t{kFixedOne} * m[2][axis];
    // The sum overflows only when both parts have one sign, so the sign of ofX tells which limit
    // to use.
    return Div64By32(CheckedAdd<int64_t>(ofX, rest).value_or(ofX < 0 ? INT64_MIN : INT64_MAX), w);
  };
  return FixedPoint{along(0), along(1)};
}

}  // namespace

FixedRect BoundsOf(const Corners& corners) {
  // Starts inside out, so that the first corner replaces all four edges.
  FixedRect bounds = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (const auto [x, y] : corners) {
    bounds = {std::min(bounds.left, x), std::min(bounds.top, y), std::max(bounds.right, x), std::max(bounds.bottom, y)};
  }
  return bounds;
}

Error MapFixedPoints(const Matrix& matrix, std::span<FixedPoint> points) {
  const MatrixKind kind = MatrixKindOf(matrix);
  for (FixedPoint& point : points) {
    const std::optional<FixedPoint> mapped =
        kind == MatrixKind::kPerspective ? MapPerspective(matrix, point) : MapAffine(matrix, kind, point);
    if (!mapped) return Error::kFailed;
    point = *mapped;
  }
  return Error::kNone;
}

Error MapIntPoints(const Matrix& matrix, std::span<Point> points) {
  Error last = Error::kNone;
  for (Point& point : points) {
    FixedPoint exact = ToFixed(point);
    // A point that fails leaves exact as it was, and the loop goes on with the next. The answer is
    // the last point's.
    last = MapFixedPoints(matrix, {&exact, 1});
    point = Rounded(exact);
  }
  return last;
}

bool MapFixedRect(const Matrix& matrix, FixedRect& rect, FixedPoint* corners) {
  Corners mapped = CornersOf(rect);
  MapFixedPoints(matrix, mapped);
  if (corners) std::copy(mapped.begin(), mapped.end(), corners);

  // A rectangle that only moves keeps its edges in their order, even when that order makes it empty.
  const MatrixKind kind = MatrixKindOf(matrix);
  const FixedRect moved = {mapped[0].x, mapped[0].y, mapped[2].x, mapped[2].y};
  // A negative scale swaps edges, which BoundsOf puts back in order: 0..10 scaled by -1 becomes
  // -10..0.
  rect = kind <= MatrixKind::kTranslate ? moved : BoundsOf(mapped);
  return kind <= MatrixKind::kScaleTranslate;
}

bool MapIntRect(const Matrix& matrix, Rect& rect, FixedPoint* corners) {
  FixedRect exact = ToFixed(rect);
  // The corners are handed out before rounding, so they can differ from rect by a fraction.
  const bool upright = MapFixedRect(matrix, exact, corners);
  rect = Rounded(exact);
  return upright;
}

}  // namespace hvml::math
