// Building, combining and inverting matrices.
#include "support/matrix.h"

#include <cmath>

#include "support/wide.h"

namespace hvml::math {
namespace {

// Builds, combines and inverts matrices that act on row vectors: rows 0 and 1 hold the linear
// part, row 2 the translation and column 2 the perspective. Columns 0 and 1 are Fixed, column 2 is
// Fract. MatrixKindOf sorts a matrix by the work it needs, and ComposeMatrices and InverseOfMatrix
// choose by it between fixed-point arithmetic and, for perspective, doubles that Renormalized
// brings back into range.
constexpr Fixed Negated(Fixed x) { return WrappingSubtract(0, x); }

/// Adds to the translation words, whatever the matrix's kind.
void OffsetTranslation(Matrix& matrix, Fixed dx, Fixed dy) {
  // Changing row 2 alone moves the result by (dx, dy) only while column 2 is 0, 0, 1;
  // ComposeTranslation deals with the other case.
  matrix.m[2][0] = WrappingAdd(matrix.m[2][0], dx);
  matrix.m[2][1] = WrappingAdd(matrix.m[2][1], dy);
}

bool HasPerspective(const Matrix& matrix) {
  return matrix.m[0][2] != 0 || matrix.m[1][2] != 0 || matrix.m[2][2] != kFractOne;
}

/// A matrix in real numbers, for the products that only fit again once scaled.
using RealMatrix = std::array<std::array<double, 3>, 3>;

// What 1 looks like in each column. Dividing by it gives the real number, multiplying gives the
// size in stored units.
constexpr double kColumnOne[3] = {kFixedOne, kFixedOne, kFractOne};

RealMatrix ToReal(const Matrix& matrix) {
  RealMatrix real;
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) real[row][column] = matrix.m[row][column] / kColumnOne[column];
  }
  return real;
}

/// Scaling all nine entries by one positive factor does not change a mapping. This takes the factor that makes the
/// last entry 1 if all then fit, and otherwise the largest power of two with which they do.
Matrix Renormalized(const RealMatrix& real) {
  double largest = 0;
  for (const auto& row : real) {
    // Measured in stored units, so that the one limit INT32_MAX serves both the Fixed and the
    // Fract columns.
    for (int column = 0; column < 3; ++column) largest = std::max(largest, std::fabs(row[column]) * kColumnOne[column]);
  }

  int largestBits;
  // Leaves largest below 2^largestBits, so dividing by 2^(largestBits - 31) brings it below 2^31.
  // For 3 * 2^31 the exponent is 33, the divisor 4 and the result 0.75 * 2^31.
  std::frexp(largest, &largestBits);
  // The corner must be positive: zero cannot divide, and a negative divisor would turn the sign of
  // every w.
  const bool fitsWithUnitCorner = real[2][2] > 0 && largest / real[2][2] <= INT32_MAX;
  const double divisor = fitsWithUnitCorner ? real[2][2] : std::ldexp(1.0, largestBits - 31);

  Matrix matrix;
  for (int row = 0; row < 3; ++row) {
    matrix.m[row][0] = DoubleToFixed(real[row][0] / divisor);
    matrix.m[row][1] = DoubleToFixed(real[row][1] / divisor);
    matrix.m[row][2] = DoubleToFract(real[row][2] / divisor);
  }
  return matrix;
}

Matrix PerspectiveProduct(const Matrix& first, const Matrix& second) {
  const RealMatrix a = ToReal(first);
  const RealMatrix b = ToReal(second);
  RealMatrix product{};
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      for (int k = 0; k < 3; ++k) product[row][column] += a[row][k] * b[k][column];
    }
  }
  return Renormalized(product);
}

Matrix AffineProduct(const Matrix& first, const Matrix& second) {
  // The copy supplies column 2, which the loop never writes, so neither factor may have
  // perspective.
  Matrix product = first;
  for (int row = 0; row < 3; ++row) {
    // For row 2 this carries the first translation through the second linear part; the second
    // translation is added after the loop.
    for (int column = 0; column < 2; ++column) {
      product.m[row][column] = WrappingAdd(MultiplyFixed(first.m[row][0], second.m[0][column]),
                                           MultiplyFixed(first.m[row][1], second.m[1][column]));
    }
  }
  OffsetTranslation(product, second.m[2][0], second.m[2][1]);
  return product;
}

bool InvertPerspective(const Matrix& matrix, Matrix& inverse) {
  const RealMatrix m = ToReal(matrix);
  RealMatrix adjugate;
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      // Wrapping the indices round builds the cofactor's sign in. Row 0, column 1 gives m[1][2] *
      // m[2][0] - m[1][0] * m[2][2], with no separate minus.
      const auto at = [&](int down, int across) { return m[(row + down) % 3][(column + across) % 3]; };
      adjugate[column][row] = at(1, 1) * at(2, 2) - at(1, 2) * at(2, 1);
    }
  }

  // The determinant's size can be dropped, but its sign decides which side of the horizon the points are on.
  const double determinant = m[0][0] * adjugate[0][0] + m[0][1] * adjugate[1][0] + m[0][2] * adjugate[2][0];
  if (determinant < 0) {
    for (auto& row : adjugate) row = {-row[0], -row[1], -row[2]};
  }
  // Written even when the determinant is 0, so after a false answer the old contents of inverse
  // are gone.
  inverse = Renormalized(adjugate);
  return determinant != 0;
}

Matrix InverseOfLinear(const Matrix& matrix) {
  const auto& m = matrix.m;
  const auto cross = [](Fixed a, Fixed b, Fixed c, Fixed d) {
    return WrappingSubtract(MultiplyFixed(a, b), MultiplyFixed(c, d));
  };

  // The reciprocal of a determinant above a half fits the finer format.
  const Fixed determinant = cross(m[0][0], m[1][1], m[0][1], m[1][0]);
  const bool fine = Magnitude(determinant) > kFixedOne / 2;
  // For a determinant of 3 the reciprocal is 357913941 in 30 bits but only 21845 in 16. A
  // determinant of 0 takes the coarse way, where DivideFixed answers INT32_MAX.
  const int32_t reciprocal = fine ? DivideFract(kFixedOne, determinant) : DivideFixed(kFixedOne, determinant);
  const auto divided = [&](Fixed x) { return fine ? MultiplyFract(reciprocal, x) : MultiplyFixed(reciprocal, x); };

  // The inverse translation is the old one, negated, through the inverse linear part. It is
  // computed from the original entries, so it does not inherit the rounding of the inverted ones.
  const Fixed dx = divided(cross(m[1][0], m[2][1], m[1][1], m[2][0]));
  const Fixed dy = divided(cross(m[0][1], m[2][0], m[0][0], m[2][1]));
  return {{{divided(m[1][1]), Negated(divided(m[0][1])), 0},
           {Negated(divided(m[1][0])), divided(m[0][0]), 0},
           {dx, dy, kFractOne}}};
}

Matrix InverseOfUpright(const Matrix& matrix) {
  const MatrixKind kind = MatrixKindOf(matrix);
  Matrix inverse = matrix;
  for (int axis = 0; axis < 2; ++axis) {
    const Fixed scale = matrix.m[axis][axis];
    const Fixed offset = matrix.m[2][axis];
    inverse.m[axis][axis] = DivideFixed(kFixedOne, scale);
    // Scale 2 with offset 10 inverts to 0.5 and -5. Without kScaleTranslate either the scale is 1
    // or the offset is 0, so negating is enough.
    inverse.m[2][axis] = Negated(kind == MatrixKind::kScaleTranslate ? DivideFixed(offset, scale) : offset);
  }
  return inverse;
}

}  // namespace

// Tests from the most general kind down. Callers compare kinds with <= and >=, so they depend on
// the order of the enumerators as well as on the names.
MatrixKind MatrixKindOf(const Matrix& matrix) {
  using enum MatrixKind;
  const auto& m = matrix.m;
  const bool translates = m[2][0] != 0 || m[2][1] != 0;
  if (HasPerspective(matrix)) return kPerspective;
  if (m[0][1] != 0 || m[1][0] != 0) return translates ? kLinearTranslate : kLinear;
  if (m[0][0] != kFixedOne || m[1][1] != kFixedOne) return translates ? kScaleTranslate : kScale;
  return translates ? kTranslate : kIdentity;
}

void ComposeRotation(Matrix& matrix, Fixed degrees, Fixed cx, Fixed cy) {
  const auto [sine, cosine] = SinCosOfDegrees(degrees);
  ComposeTranslation(matrix, Negated(cx), Negated(cy));
  for (auto& row : matrix.m) {
    // Both old values are kept because the second result needs x after row[0] has been
    // overwritten. A row (1, 0) turned by 90 degrees becomes (0, 1).
    const Fixed x = row[0];
    const Fixed y = row[1];
    row[0] = WrappingSubtract(MultiplyFract(x, cosine), MultiplyFract(y, sine));
    row[1] = WrappingAdd(MultiplyFract(y, cosine), MultiplyFract(x, sine));
  }
  ComposeTranslation(matrix, cx, cy);
}

void ComposeScaling(Matrix& matrix, Fixed sx, Fixed sy, Fixed cx, Fixed cy) {
  // Moves the fixed point to the origin, and the last step moves it back. With sx 2 and cx 10, 15
  // goes to 5, 10 and then 20.
  OffsetTranslation(matrix, Negated(cx), Negated(cy));
  for (auto& row : matrix.m) {
    row[0] = MultiplyFixed(row[0], sx);
    row[1] = MultiplyFixed(row[1], sy);
  }
  OffsetTranslation(matrix, cx, cy);
}

void ComposeSkew(Matrix& matrix, Fixed kx, Fixed ky, Fixed cx, Fixed cy) {
  OffsetTranslation(matrix, Negated(cx), Negated(cy));
  for (auto& row : matrix.m) {
    const Fixed x = row[0];
    const Fixed y = row[1];
    row[0] = WrappingAdd(x, MultiplyFixed(y, kx));
    row[1] = WrappingAdd(y, MultiplyFixed(x, ky));
  }
  OffsetTranslation(matrix, cx, cy);
}

void ComposeTranslation(Matrix& matrix, Fixed dx, Fixed dy) {
  if (!HasPerspective(matrix)) return OffsetTranslation(matrix, dx, dy);

  const Fixed offsets[] = {dx, dy};
  for (auto& row : matrix.m) {
    for (int axis = 0; axis < 2; ++axis) {
      // The mapping later divides by w, so each row's offset is weighted by its share of w. Fixed
      // times Fract has 46 bits of fraction, and shifting off 30 leaves a Fixed.
      const auto sum = CheckedAdd<Fixed>(row[axis], ShiftRound64(int64_t{row[2]} * offsets[axis], kFractBits));
      if (!sum) return;
      row[axis] = *sum;
    }
  }
}

void StoreTranslation(Matrix& matrix, Fixed x, Fixed y) {
  auto& translation = matrix.m[2];
  if (!HasPerspective(matrix)) {
    translation[0] = x;
    translation[1] = y;
    return;
  }

  const auto distanceTo = [&](Fixed target, int axis) -> std::optional<Fixed> {
    // The origin maps to row 2 divided by its corner, so this is where the matrix puts it now.
    const Fixed now = DivideFract(translation[axis], translation[2]);
    // A saturated quotient is no real position. Leaving here also keeps INT32_MIN away from the
    // negation below.
    if (now == INT32_MAX || now == INT32_MIN) return std::nullopt;
    return CheckedAdd<Fixed>(target, -now);
  };
  const std::optional<Fixed> dx = distanceTo(x, 0);
  const std::optional<Fixed> dy = distanceTo(y, 1);
  if (dx && dy) ComposeTranslation(matrix, *dx, *dy);
}

void ComposeMatrices(const Matrix& step, Matrix& matrix) {
  const MatrixKind kind = MatrixKindOf(step);
  if (kind == MatrixKind::kIdentity) return;
  // Either side's perspective rules out AffineProduct, which takes column 2 from one factor.
  if (kind == MatrixKind::kPerspective || HasPerspective(matrix)) {
    matrix = PerspectiveProduct(matrix, step);
  } else if (kind == MatrixKind::kTranslate) {
    OffsetTranslation(matrix, step.m[2][0], step.m[2][1]);
  } else {
    matrix = AffineProduct(matrix, step);
  }
}

void MatrixFromRectPair(Matrix& matrix, const Rect& from, const Rect& to) {
  OffsetTranslation(matrix, Negated(LongToFixed(from.left)), Negated(LongToFixed(from.top)));
  // Widths and heights go in as plain integers, since their common scale cancels. Mapping 10..30
  // onto 100..140 scales by 2, so 15 goes to 5, 10 and then 110.
  ComposeScaling(matrix, DivideFixed(to.Width(), from.Width()), DivideFixed(to.Height(), from.Height()));
  OffsetTranslation(matrix, LongToFixed(to.left), LongToFixed(to.top));
}

Matrix RectMapping(const Rect& from, const Rect& to) {
  Matrix matrix = kIdentityMatrix;
  MatrixFromRectPair(matrix, from, to);
  return matrix;
}

void MapRectThenMoveTo(Matrix& matrix, const Rect& rect, Fixed x, Fixed y) {
  FixedRect mapped = ToFixed(rect);
  MapFixedRect(matrix, mapped);
  // Mapping a copy first shows where the top left of the bounds lands; the difference then takes
  // it to (x, y).
  ComposeTranslation(matrix, WrappingSubtract(x, mapped.left), WrappingSubtract(y, mapped.top));
}

bool InverseOfMatrix(const Matrix& matrix, Matrix& inverse) {
  const MatrixKind kind = MatrixKindOf(matrix);
  if (kind == MatrixKind::kPerspective) return InvertPerspective(matrix, inverse);
  // Perspective has already left, so from kLinear up only the two linear kinds remain. Both
  // helpers return by value, which lets inverse be the same object as matrix.
  inverse = kind >= MatrixKind::kLinear ? InverseOfLinear(matrix) : InverseOfUpright(matrix);
  return true;
}

}  // namespace hvml::math
