/*
 * Checks matrices that map points as row vectors: x and y times the upper rows, plus the bottom
 * row, divided by w from the third column. The first two columns are Fixed and the third is Fract,
 * which is why the helpers mix the two units. Most cases work by mapping a point and comparing the
 * rounded result, so they fix what a matrix does and leave its exact entries open.
 */
#include "support/matrix.h"

#include "harness/test.h"

namespace hvml::math {
namespace {

constexpr Fixed operator""_fx(unsigned long long integer) { return static_cast<Fixed>(integer) * kFixedOne; }

/// w = 1 + x / 256
constexpr Matrix kPerspective = {{{1_fx, 0, kFractOne / 256}, {0, 1_fx, 0}, {0, 0, kFractOne}}};

// The point is a copy, and a mapping that fails is reported here, so callers can compare the
// result directly.
Point Mapped(const Matrix& matrix, Point point) {
  CHECK(MapIntPoints(matrix, {&point, 1}) == Error::kNone);
  return point;
}

Matrix IdentityWith(int row, int column, int32_t value) {
  Matrix matrix = kIdentityMatrix;
  matrix.m[row][column] = value;
  return matrix;
}

TEST_CASE("matrices are classified by the most that they do") {
  CHECK(MatrixKindOf(kIdentityMatrix) == MatrixKind::kIdentity);
  // A single unit, 1/65536, is enough to change the class.
  CHECK(MatrixKindOf(IdentityWith(2, 1, 1)) == MatrixKind::kTranslate);
  CHECK(MatrixKindOf(IdentityWith(0, 0, 2_fx)) == MatrixKind::kScale);
  CHECK(MatrixKindOf(RectMapping({0, 0, 1, 1}, {1, 1, 3, 3})) == MatrixKind::kScaleTranslate);
  CHECK(MatrixKindOf(IdentityWith(1, 0, 1)) == MatrixKind::kLinear);
  CHECK(MatrixKindOf(IdentityWith(2, 2, kFractOne / 2)) == MatrixKind::kPerspective);
}

TEST_CASE("each step comes after the matrix's mapping, and keeps its centre") {
  // Runs anew for each subcase. The matrix moves the point (h 1, v 2) to (11, 2) before the step
  // applies; a step applied first would give other results.
  Matrix matrix = IdentityWith(2, 0, 10_fx);
  Point expected;
  SUBCASE("rotation") {
    // From the centre (10, 20) the point lies at (1, -18). A quarter turn makes that (18, 1),
    // hence h 28 and v 21.
    ComposeRotation(matrix, 90_fx, 10_fx, 20_fx);
    expected = {.v = 21, .h = 28};
  }
  SUBCASE("scaling") {
    ComposeScaling(matrix, 3_fx, 2_fx, 10_fx, 20_fx);
    expected = {.v = -16, .h = 13};
  }
  SUBCASE("skew") {
    // h becomes 11 + 2 * -18 = -25 and v becomes 2 + 3 * 1 = 5.
    ComposeSkew(matrix, 2_fx, 3_fx, 10_fx, 20_fx);
    expected = {.v = 5, .h = -25};
  }
  SUBCASE("another matrix") {
    ComposeMatrices(IdentityWith(0, 0, 2_fx), matrix);
    expected = {.v = 2, .h = 22};
  }
  SUBCASE("a pair of rectangles") {
    // The width goes from 4 to 8 and the height from 2 to 20, so h is 200 + 1 * 2 and v is 100 + 1
    // * 10.
    MatrixFromRectPair(matrix, {1, 10, 3, 14}, {100, 200, 120, 208});
    expected = {.v = 110, .h = 202};
  }
  SUBCASE("moving a rectangle's image") {
    // The rectangle's mapped corner (11, 1) goes to (50, 60), and the point lies one below it.
    MapRectThenMoveTo(matrix, {1, 1, 5, 5}, 50_fx, 60_fx);
    expected = {.v = 61, .h = 50};
  }
  CHECK(Mapped(matrix, {.v = 2, .h = 1}) == expected);
}

TEST_CASE("an inverse undoes a matrix of every kind") {
  const Matrix matrices[] = {
      IdentityWith(2, 0, 3_fx),
      IdentityWith(1, 1, kFixedOne / 2),
      RectMapping({0, 0, 10, 10}, {5, 7, 45, 27}),
      {{{3_fx, 1_fx, 0}, {-2_fx, 4_fx, 0}, {9_fx, -7_fx, kFractOne}}},
      {{{0, kFixedOne / 4, 0}, {kFixedOne / 2, 0, 0}, {1_fx, 2_fx, kFractOne}}},
      kPerspective,
      {{{-2_fx, 0, kFractOne / 512}, {1_fx, 3_fx, kFractOne / 1024}, {40_fx, 50_fx, kFractOne}}},
  };
  for (const Matrix& matrix : matrices) {
    Matrix inverse = matrix;
    // Source and destination are the same matrix, so the inverse must not overwrite entries that
    // it still needs.
    CHECK(InverseOfMatrix(inverse, inverse));
    const Point point = {.v = 64, .h = 256};
    FixedPoint roundTrip = ToFixed(point);
    MapFixedPoints(matrix, {&roundTrip, 1});
    MapFixedPoints(inverse, {&roundTrip, 1});
    CHECK(Rounded(roundTrip) == point);

    Matrix product = matrix;
    ComposeMatrices(inverse, product);
    CHECK(Mapped(product, point) == point);
  }

  Matrix inverse;
  // A scale of zero has no inverse, yet the call succeeds and the entry is held at the largest
  // value.
  CHECK(InverseOfMatrix(IdentityWith(0, 0, 0), inverse));
  CHECK(inverse.m[0][0] == INT32_MAX);
}

TEST_CASE("perspective") {
  Matrix matrix = kPerspective;
  // At h 256, w is 2, so both coordinates are halved.
  CHECK(Mapped(matrix, {.v = 100, .h = 256}) == Point{.v = 50, .h = 128});

  SUBCASE("mapping stops at the horizon") {
    // At x = -256, w is 0. The point before it is already mapped and the one after it is left as
    // it was.
    FixedPoint points[] = {{256_fx, 0}, {-256_fx, 0}, {256_fx, 0}};
    CHECK(MapFixedPoints(matrix, points) == Error::kFailed);
    CHECK(points[0].x == 128_fx);
    CHECK(points[2].x == 256_fx);
  }
  SUBCASE("a translation moves the image") {
    ComposeTranslation(matrix, 5_fx, 6_fx);
    CHECK(Mapped(matrix, {.v = 100, .h = 256}) == Point{.v = 56, .h = 133});
    // Storing replaces the earlier 5 and 6; adding to them would give 134 and 58.
    StoreTranslation(matrix, 1_fx, 2_fx);
    CHECK(Mapped(matrix, {.v = 100, .h = 256}) == Point{.v = 52, .h = 129});
  }
  SUBCASE("a product too large for the formats keeps its meaning") {
    // The product's w entry would be 1024 / 256 = 4, beyond a Fract. Scaling all entries alike
    // leaves the mapping unchanged: 1024 / 5 rounds to 205 and 100 / 5 is 20.
    Matrix product = IdentityWith(0, 0, 1024_fx);
    ComposeMatrices(matrix, product);
    CHECK(Mapped(product, {.v = 100, .h = 1}) == Point{.v = 20, .h = 205});
  }
}

TEST_CASE("a rectangle becomes the bounds of its image") {
  Rect rect = {0, 0, 100, 100};
  Matrix rotation = kIdentityMatrix;
  ComposeRotation(rotation, 45_fx);
  Corners corners;
  // The image is a tilted square, so the call answers false and the rectangle becomes its bounds.
  // The last corner is the image of the bottom left one.
  CHECK_FALSE(MapIntRect(rotation, rect, corners.data()));
  CHECK(rect == Rect{0, -71, 141, 71});
  CHECK(Rounded(corners[3]) == Point{.v = 71, .h = -71});

  // Mirroring swaps top and bottom, and the result must still have its top above its bottom.
  CHECK(MapIntRect(IdentityWith(1, 1, -1_fx), rect));
  CHECK(rect == Rect{-141, -71, 0, 71});

  FixedRect far = {0, 0, 30000_fx, 1_fx};
  // The right edge would be 60000, past what a Fixed can hold.
  CHECK(MapFixedRect(IdentityWith(2, 0, 30000_fx), far));
  CHECK(far.right == INT32_MAX);
}

}  // namespace
}  // namespace hvml::math
