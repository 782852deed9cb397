/*
 * Checks the fixed-point kernels against floating point and 128-bit integers, which serve as the
 * reference. The worked values are included inside hvml::math, so the plain names in them resolve
 * to the kernels there. The sweeps add what single values cannot show: the largest error over a
 * range, and agreement on random operands of all sizes.
 */
#include <bit>
#include <cmath>
#include <random>

#include "harness/test.h"
#include "support/wide.h"

namespace hvml::math {

#include "support/arithmetic_values.h"

TEST_CASE("the functions follow the real ones over their whole range") {
  double angular = 0;
  double relative = 0;
  // Covers -10 to 10 radians, a little over three turns, in steps of about 0.015. Multiplied by
  // 100 for the degrees, x stays within 32 bits.
  for (Fixed x = -10 * kFixedOne; x < 10 * kFixedOne; x += 997) {
    const double real = FixedToDouble(x);
    const Fixed sine = SineOfFixedAngle(x);
    const Fixed cosine = CosineOfFixedAngle(x);
    const double angle = FixedToDouble(ArcTangentOfPoint(cosine, sine));
    const double ofDegrees = FractToDouble(SinCosOfDegrees(x * 100).sine);
    // The arc tangent comes back within one turn while the angle runs over several, so remainder()
    // takes whole turns out of the difference.
    for (const double error : {FractToDouble(sine) - std::sin(real), FractToDouble(cosine) - std::cos(real),
                               std::remainder(angle - real, 2 * M_PI), ofDegrees - std::sin(real * 100 * M_PI / 180)}) {
      angular = std::max(angular, std::fabs(error));
    }
    // The logarithm has no value at or below zero.
    if (x <= 0) continue;
    relative = std::max({relative, std::fabs(FixedToDouble(Exp2OfFixed(x)) / std::exp2(real) - 1),
                         std::fabs(FixedToDouble(Log2OfFixed(x)) - std::log2(real))});
  }
  CHECK(angular < 1e-4);
  CHECK(relative < 1e-3);
}

TEST_CASE("doubles convert to fixed point and to extended reals") {
  CHECK(DoubleToFixed(-1.5 / kFixedOne) == -2);
  // Adding 0.5 and rounding down would give 1 here, since the sum rounds up to 1.0 in a double.
  CHECK(DoubleToFixed(std::nextafter(0.5, 0) / kFixedOne) == 0);
  // Scaled, this is about 2147483647.93, which rounds to one past the largest value and is held
  // there.
  CHECK(DoubleToFixed(32767.999999) == INT32_MAX);
  CHECK(DoubleToFixed(-NAN) == INT32_MIN);
  CHECK(DoubleToFract(INFINITY) == INT32_MAX);

  CHECK(EncodeExtended80(-1) == Extended80{0xBF, 0xFF, 0x80});
  // The exponent is 0x3FFF + 15 = 0x400E, and the leading one is stored: 44100 is 0xAC44.
  CHECK(EncodeExtended80(44100) == Extended80{0x40, 0x0E, 0xAC, 0x44});
  CHECK(EncodeExtended80(0) == Extended80{});
  CHECK(EncodeExtended80(0x1p-1074) == Extended80{0x3B, 0xCD, 0x80});
  for (const double x : {0.0, -M_PI, 0x1p-1022, 1.7e308, double{INFINITY}}) {
    CHECK(DecodeExtended80(EncodeExtended80(x)) == x);
  }
  CHECK(DecodeExtended80({0xC4, 0x00, 0xC0}) == -INFINITY);
  // This is 1.5 * 2^-1074, which decodes to zero, although the encoder above keeps 2^-1074.
  CHECK(DecodeExtended80({0x3B, 0xCD, 0xC0}) == 0);
}

TEST_CASE("64-bit scaling agrees with 128-bit arithmetic") {
  std::mt19937_64 random(1);
  // The random shift spreads the magnitudes over all bit lengths; unshifted values would nearly
  // all be huge.
  const auto anySize = [&] { return static_cast<int64_t>(random()) >> random() % 64; };
  const auto saturated = [](__int128 x) { return static_cast<int64_t>(std::clamp<__int128>(x, INT64_MIN, INT64_MAX)); };

  for (int i = 0; i < 20'000; ++i) {
    // Every fourth value is small, so that the truncating path and its edges are met often.
    const int64_t value = i % 4 == 0 ? static_cast<int64_t>(random() % 0x10000) - 0x8000 : anySize();
    const auto multiplier = static_cast<int32_t>(anySize());
    const auto divisor = static_cast<int32_t>(anySize());
    const __int128 product = __int128{value} * multiplier;
    // Halves round up here, not away from zero: a product of -0x8000 gives 0. A result too wide
    // keeps its low 64 bits instead of saturating.
    REQUIRE(Mul64ByFixed(value, multiplier) == static_cast<int64_t>((product + 0x8000) >> 16));
    if (divisor == 0 || Magnitude(divisor) == Magnitude(multiplier)) continue;

    int32_t remainder;
    REQUIRE(Mul64RatioWithRemainder(value, multiplier, divisor, &remainder) == saturated(product / divisor));
    // The remainder comes back as a magnitude: -7 over 2 leaves 1.
    REQUIRE(remainder == std::abs(static_cast<int64_t>(product % divisor)));
    // Only a small value that is not negative, with a small multiplier, is truncated; the rest round halves away.
    const bool truncates = value >= 0 && value < 0x8000 && Magnitude(multiplier) < 0x10000;
    const __int128 half = truncates ? 0 : Magnitude(divisor) / 2;
    // The half takes the product's sign, so -7 over 2 becomes (-7 - 1) / 2 = -4.
    REQUIRE(Mul64Ratio(value, multiplier, divisor) == saturated((product + (product < 0 ? -half : half)) / divisor));
  }
}

}  // namespace hvml::math
