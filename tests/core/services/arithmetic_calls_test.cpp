/*
 * Checks the fixed-point, 64-bit and matrix calls against small results worked out by hand, with
 * an eye to operand order, rounding, saturation and use in place. The cases need no fixture,
 * because they work on local variables. Several feed one call's result into the next, so the calls
 * within a case cannot be reordered.
 */
#include "harness/test.h"
#include "hvml/math.h"
#include "hvml/matrix.h"

namespace hvml {

#include "support/arithmetic_values.h"

// The "To" forms take the destination first, except for Extended80IntoDouble and
// DoubleIntoExtended80, which take the source first. One half is exact in every format, so the
// results can be compared for equality.
TEST_CASE("conversions take their operands in the documented order") {
  const double half = -0.5;
  int32_t fixed, fract;
  CHECK(DoubleToFixed(&fixed, &half) == -0x8000);
  CHECK(DoubleToFract(&fract, &half) == -kFractOne / 2);
  Extended80 extended[2];
  DoubleToExtended80(&extended[0], &half);
  DoubleIntoExtended80(&half, &extended[1]);
  CHECK(extended[0] == Extended80{0xBF, 0xFE, 0x80});

  double back[4] = {};
  FixedToDouble(&back[0], &fixed);
  FractToDouble(&back[1], &fract);
  Extended80ToDouble(&back[2], &extended[0]);
  Extended80IntoDouble(&extended[1], &back[3]);
  for (const double x : back) CHECK(x == half);

  // The sine is returned and the cosine goes through the pointer: -1 and 0 for -90 degrees.
  CHECK(SinCosOfDegrees(-90 * kFixedOne, &fract) == -kFractOne);
  CHECK(fract == 0);
  CHECK(SwapWide(0x0102030405060708) == 0x0807060504030201);
}

TEST_CASE("64-bit calls work in place") {
  const Int64Pair one = 1;
  const Int64Pair lowFull = 0xFFFFFFFF;
  Int64Pair value = lowFull;
  Add64(&one, &value);
  CHECK((value.low == 0 && value.high == 1));
  CHECK(Cmp64(&lowFull, &value) == -1);
  // The sum above carried into the high word, giving 2^32. Taking away 0xFFFFFFFF must borrow it
  // back and leave 1.
  Sub64(&lowFull, &value);
  CHECK(Cmp64(&one, &value) == 0);
  Neg64(&value);
  CHECK(Cmp64(&one, &value) == 1);

  Mul32To64(-3, 0x40000000, &value);
  // -3 * 2^30 shifted right by 31 is -1.5, which rounds up to -1. A negative count shifts left, so
  // the next shift gives -2^40, and times 1.5 that is -3 * 2^39.
  ShiftRound64(&value, 31);
  CHECK(value == -1);
  ShiftRound64(&value, -40);
  Mul64ByFixed(&value, 0x18000, &value);
  CHECK(value == -(int64_t{3} << 39));
}

TEST_CASE("64-bit division rounds, truncates or saturates") {
  int32_t remainder;
  // Without a place for the remainder the quotient is rounded, so 7 / 2 gives 4; with one it is
  // truncated, so -7 / 2 gives -3 and -1. A quotient that does not fit, or a zero divisor, gives
  // the limit on the side of the quotient's or dividend's sign.
  const auto divide = [](Int64Pair n, int32_t d, int32_t* r) { return Div64By32(&n, d, r); };
  CHECK(divide(7, 2, nullptr) == 4);
  CHECK((divide(-7, 2, &remainder) == -3 && remainder == -1));
  CHECK((divide(int64_t{1} << 31, 1, &remainder) == INT32_MAX && remainder == INT32_MIN));
  CHECK(divide(-5, 0, &remainder) == INT32_MIN);
  CHECK(divide(INT64_MIN, -1, &remainder) == INT32_MAX);

  const auto scale = [](Int64Pair value, int32_t m, int32_t d) -> int64_t {
    Mul64Ratio(&value, m, d);
    return value;
  };
  // 16383.5 is cut to 16383, but 16384.5 is rounded to 16385: small values with a zero high word
  // take a truncating path.
  CHECK(scale(32767, 1, 2) == 16383);
  CHECK(scale(32769, 1, 2) == 16385);
  // A negative value's high word is not 0, so it takes the rounding path however small it is.
  CHECK(scale(-5, 1, 2) == -3);
  CHECK(scale(5, -1, 2) == -2);
  CHECK(scale(-32767, 1, 2) == -16384);
  // The product with 9 does not fit in 64 bits, so it must be held wider until the division.
  CHECK(scale(INT64_MAX, 9, -9) == -INT64_MAX);
  CHECK(scale(-5, 1, 0) == INT64_MAX);

  Int64Pair value = 100;
  Mul64RatioWithRemainder(&value, 2, 3, &remainder);
  CHECK((value == 66 && remainder == 2));
  Mul64RatioWithRemainder(&value, 2, 0, &remainder);
  CHECK((value == 0x7FFFFFFF7FFFFFFF && remainder == 2));
}

TEST_CASE("matrix calls build and map, and take null for the identity") {
  TransformMatrix3x3 matrix, shift;
  ResetToIdentity(&shift);
  CHECK(MatricesMatch(nullptr, &shift));
  CHECK(MatrixKindOf(nullptr) == MatrixKind::kIdentity);

  const Rect from = {0, 0, 10, 10};
  const Rect to = {0, 0, 30, 20};
  ResetAndMapRect(&matrix, &from, &to);
  // The shift is applied after the scaling: h is 1 * 2 + 5 = 7 and v is 1 * 3. The other order
  // would give h = 12.
  StoreTranslation(&shift, 5 * kFixedOne, 0);
  ComposeMatrices(&shift, &matrix);
  Point point = {1, 1};
  CHECK(MapIntPoints(&matrix, &point, 1) == Error::kNone);
  CHECK(point == Point{.v = 3, .h = 7});

  Rect rect = {0, 5, 30, 25};
  CHECK(InverseOfMatrix(&matrix, &matrix));
  CHECK(MapIntRect(&matrix, &rect, nullptr));
  CHECK(rect == from);
}

TEST_CASE("a rectangle's mapping is added after what the matrix does, and an image is moved by its corner") {
  TransformMatrix3x3 matrix, copy;
  ResetToIdentity(&matrix);
  StoreTranslation(&matrix, 5 * kFixedOne, 0);
  const Rect from = {0, 0, 10, 10};
  const Rect to = {0, 0, 30, 20};
  // Here the shift is already in the matrix, so it comes first: h is (1 + 5) * 2 = 12.
  MatrixFromRectPair(&matrix, &from, &to);
  Point point = {.v = 1, .h = 1};
  CHECK(MapIntPoints(&matrix, &point, 1) == Error::kNone);
  CHECK(point == Point{.v = 3, .h = 12});

  ResetAndMapRect(&matrix, &from, &to);
  const Rect corner = {1, 1, 2, 2};
  // The rectangle's corner (1, 1) is scaled to h 2, v 3 and then moved to h 10, v 20, so a point
  // on that corner must land there.
  MapRectThenMoveTo(&matrix, &corner, 10 * kFixedOne, 20 * kFixedOne);
  point = {.v = 1, .h = 1};
  CHECK(MapIntPoints(&matrix, &point, 1) == Error::kNone);
  CHECK(point == Point{.v = 20, .h = 10});

  DuplicateMatrix(&matrix, &copy);
  CHECK(MatricesMatch(&matrix, &copy));
  DuplicateMatrix(nullptr, &copy);
  CHECK(MatrixKindOf(&copy) == MatrixKind::kIdentity);
}

}  // namespace hvml
