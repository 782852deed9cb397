// Worked values that must hold both for the kernels and for the calls. Include this inside a namespace in which the
// plain names are the ones to check.

TEST_CASE("fixed point rounds halves away from zero and saturates") {
  CHECK(MultiplyFixed(kFixedOne, kFixedOne) == kFixedOne);
  // -3 times one half is -1.5 units, which goes to -2.
  CHECK(MultiplyFixed(-3, 0x8000) == -2);
  CHECK(MultiplyFixed(0x1000000, -0x1000000) == INT32_MIN);
  // The true product, +32768, is one unit too large, yet the expected result is the negative
  // limit. MultiplyFract, in the last check of this group, gives the positive limit for the like
  // case.
  CHECK(MultiplyFixed(INT32_MIN, -kFixedOne) == INT32_MIN);
  CHECK(MultiplyFixed(INT32_MIN, 0) == 0);
  CHECK(MultiplyFract(kFractOne / 2, 3 * kFixedOne) == 0x18000);
  CHECK(MultiplyFract(INT32_MIN, -kFractOne) == INT32_MAX);

  // 2 / 3 of 65536 is 43690.67, rounded up to 43691.
  CHECK(DivideFixed(2, 3) == 0xAAAB);
  // Division by zero gives the limit on the dividend's side.
  CHECK(DivideFixed(kFixedOne, 0) == INT32_MAX);
  CHECK(DivideFixed(-1, 0) == INT32_MIN);
  CHECK(DivideFixed(INT32_MIN, kFixedOne) == -INT32_MAX);
  CHECK(DivideFract(-1, 4) == -kFractOne / 4);
  // A Fract ends just below 2.
  CHECK(DivideFract(2, 1) == INT32_MAX);
  CHECK(RatioAsFixed(-3, 2) == -0x18000);

  CHECK(FixedToFract(0x20000) == INT32_MAX);
  CHECK(FixedToFract(-0x20000) == INT32_MIN);
  // The conversion shifts left by 14 bits, so 0x1FFFF is the largest input that still fits.
  CHECK(FixedToFract(0x1FFFF) == 0x7FFFC000);
  CHECK(FractToFixed(-0x2000) == -1);
  CHECK(LongToFixed(32768) == INT32_MAX);
  CHECK(LongToFixed(-32768) == INT32_MIN);
  CHECK(RoundFixedToLong(0x18000) == 2);
  CHECK(RoundFixedToLong(-0x18000) == -2);
  CHECK(RoundFixedToLong(0x17FFF) == 1);
  CHECK(RoundFixedToShort(-0x8000) == -1);
  // 32767.5 would round to 32768, which a short cannot hold.
  CHECK(RoundFixedToShort(0x7FFF8000) == 32767);

  CHECK(MulDivVia64(0x10000, 3, 2) == 0x18000);
  CHECK(MulDivVia64(-7, 1, 2) == -4);
  // The product 2^32 passes 32 bits and gives 0x7FFFFFFF, as a zero divisor does. The next product
  // fits as an unsigned value and is returned whole.
  CHECK(MultiplyDivide64(0x10000, 0x10000, 1) == 0x7FFFFFFF);
  CHECK(MultiplyDivide64(0xFFFF, 0x10000, 1) == 0xFFFF0000);
  CHECK(MultiplyDivide64(0, 0, 0) == 0x7FFFFFFF);
}

TEST_CASE("the functions hit their landmarks") {
  CHECK(SquareRootFixedPoint(0) == 0);
  CHECK(SquareRootFixedPoint(0x80000000) == 1518500250);
  // The root is a quarter unit below 2^31, so rounding would overflow without the limit.
  CHECK(SquareRootFixedPoint(0xFFFFFFFF) == INT32_MAX);
  CHECK(SineOfFixedAngle(102944) == kFractOne);
  CHECK(CosineOfFixedAngle(0) == kFractOne);
  // Half a turn is exactly twice the 102944 of a quarter turn.
  CHECK(ArcTangentOfPoint(-kFixedOne, 0) == 205888);
  CHECK(ArcTangentOfPoint(0, -kFixedOne) == -102944);
  CHECK(ArcTangentOfPoint(0, 0) == 0);

  CHECK(Log2OfFixed(kFixedOne) == 0);
  // The exact logarithm is about 5731.96 units and 0x1663 is 5731, so the result is not the
  // nearest one.
  CHECK(Log2OfFixed(0x11000) == 0x1663);
  CHECK(Log2OfFixed(1) == -16 * kFixedOne);
  CHECK(Log2OfFixed(0) == INT32_MIN);
  CHECK(Exp2OfFixed(kFixedOne) == 0x20000);
  CHECK(Exp2OfFixed(-16 * kFixedOne) == 1);
  // 2^-17 is half a unit and goes to zero, not up to 1.
  CHECK(Exp2OfFixed(-17 * kFixedOne) == 0);
  CHECK(Exp2OfFixed(15 * kFixedOne) == INT32_MAX);
  CHECK(PowerOfFixed(4 * kFixedOne, 0x18000) == 8 * kFixedOne);
}
