// Roots, angles, logarithms and powers in fixed point.
#include <array>
#include <bit>
#include <cmath>
#include <span>

#include "support/fixed_point.h"
#include "support/wide.h"

namespace hvml::math {
namespace {

// A quarter of pi is 51471.85 units, rounded up. The other angles are exact multiples of it, so
// octant and quadrant boundaries in Sine coincide.
constexpr Fixed kQuarterPi = 51472;
constexpr Fixed kHalfPi = 2 * kQuarterPi;
constexpr Fixed kPi = 4 * kQuarterPi;

// Polynomials in the square of their argument, highest power first: sin(2t) / t, cos(2t) and atan(z) / z.
constexpr double kSine[] = {0.2598898155860769, -1.3328129532011865, 1.9999899949540323};
constexpr double kCosine[] = {-0.08702605744713808, 0.666500711384623, -1.999995791183554, 1};
constexpr double kArcTangent[] = {-0.011719135406045295, 0.05264735061602174, -0.11642648118471725,
                                  0.1935403757729599,    -0.3326228278407496, 0.9999772190799163};

// Horner's scheme in x squared: coefficients a, b, c give a*x^4 + b*x^2 + c.
double EvenPolynomial(std::span<const double> coefficients, double x) {
  double sum = 0;
  for (const double coefficient : coefficients) sum = sum * (x * x) + coefficient;
  return sum;
}

// Folds the angle to within an eighth of a turn of the nearest axis, where the short polynomials
// hold. For 150 degrees the octant is 3 and the angle in its quadrant 60, so it lies 30 from the
// axis; the sine polynomial at half of that, 15, gives 0.5.
Fract Sine(uint32_t angle) {
  const uint32_t octant = angle / kQuarterPi % 8;
  const uint32_t inQuadrant = angle % kHalfPi;
  const double halfAngleToAxis = FixedToDouble(octant % 2 ? kHalfPi - inQuadrant : inQuadrant) / 2;
  // In octants 0, 3, 4 and 7 the nearest axis is one where the sine is zero; in the others it is
  // one where the sine peaks, so the cosine polynomial serves.
  const bool nearZero = octant % 4 == 0 || octant % 4 == 3;
  const Fract magnitude = DoubleToFract(nearZero ? EvenPolynomial(kSine, halfAngleToAxis) * halfAngleToAxis
                                                 : EvenPolynomial(kCosine, halfAngleToAxis));
  return octant < 4 ? magnitude : -magnitude;
}

/// A function's values at every sixteenth from 0 to 1.
using UnitTable = std::array<Fixed, 17>;

constexpr UnitTable kLog2OfOnePlus = {0x0000, 0x1663, 0x2B80, 0x3F78, 0x526A, 0x646F, 0x759D, 0x8608, 0x95C0,
                                      0xA4D4, 0xB350, 0xC140, 0xCEAF, 0xDBA5, 0xE82A, 0xF446, 0x10000};
constexpr UnitTable kExp2 = {0x10000, 0x10B56, 0x1172C, 0x12388, 0x13070, 0x13DEA, 0x14BFE, 0x15AB0, 0x16A0A,
                             0x17A11, 0x18ACE, 0x19C49, 0x1AE8A, 0x1C19A, 0x1D582, 0x1EA4B, 0x20000};

// The index is at most 15, so the entry after it exists; that is what the seventeenth is for. A
// fraction of 0x1800 lies halfway between entries 1 and 2.
Fixed Interpolate(const UnitTable& table, uint16_t fraction) {
  constexpr int kStep = kFixedOne / 16;
  const int index = fraction / kStep;
  return table[index] + (table[index + 1] - table[index]) * (fraction % kStep) / kStep;
}

}  // namespace

// Dividing by a double keeps the fraction that integer division would drop.
Fract SquareRootFixedPoint(uint32_t x) { return DoubleToFract(std::sqrt(x / double{kFractOne})); }

Fract SineOfFixedAngle(Fixed angle) { return angle < 0 ? -Sine(Magnitude(angle)) : Sine(angle); }

// Cosine is even, so the sign can go, and it equals the sine a quarter turn further on.
Fract CosineOfFixedAngle(Fixed angle) { return Sine(Magnitude(angle) + kHalfPi); }

SineAndCosine SinCosOfDegrees(Fixed degrees) {
  constexpr Fixed kFullTurn = LongToFixed(360);
  // The remainder takes the sign of the dividend, so a turn is added and the result reduced again:
  // -90 becomes 270.
  const Fixed inTurn = (degrees % kFullTurn + kFullTurn) % kFullTurn;
  // Scaling by 45 degrees to kQuarterPi puts multiples of 45 exactly on octant boundaries, so 90
  // degrees gives a sine of exactly 1 and a cosine of 0.
  const Fixed angle = MulDivVia64(inTurn, kQuarterPi, LongToFixed(45));
  return {SineOfFixedAngle(angle), CosineOfFixedAngle(angle)};
}

Fixed ArcTangentOfPoint(Fixed x, Fixed y) {
  const double width = Magnitude(x);
  const double height = Magnitude(y);
  // The smaller over the larger keeps the slope within 0 to 1, and the origin would otherwise
  // divide zero by zero.
  const double slope = x == 0 && y == 0 ? 0 : std::min(width, height) / std::max(width, height);

  Fixed angle = DoubleToFixed(EvenPolynomial(kArcTangent, slope) * slope);
  // The angle is unfolded in this order: for x = -1, y = 2 the slope 0.5 gives 26.6 degrees, then
  // 63.4, then 116.6.
  if (height > width) angle = kHalfPi - angle;
  if (x < 0) angle = kPi - angle;
  return y < 0 ? -angle : angle;
}

Fixed Log2OfFixed(Fixed x) {
  if (x <= 0) return INT32_MIN;
  // The top set bit gives the whole part. For 6.0, or 0x60000, that is 2, and shifting leaves 1.5;
  // the 16-bit cast below drops its leading one, so the table is read at 0.5 and the result is
  // about 2.585.
  const int whole = static_cast<int>(std::bit_width(static_cast<uint32_t>(x))) - 1 - kFixedBits;
  const Fixed fromOneToTwo = whole >= 0 ? x >> whole : x << -whole;
  return LongToFixed(whole) + Interpolate(kLog2OfOnePlus, static_cast<uint16_t>(fromOneToTwo));
}

Fixed Exp2OfFixed(Fixed x) {
  // The shift rounds down, so the low 16 bits are a fraction to add even when x is negative: -0.5
  // splits into -1 and 0.5.
  const int whole = x >> kFixedBits;
  // These bounds also keep the shift below valid: its count stays within 0 to 30.
  if (whole >= 31 - kFixedBits) return INT32_MAX;
  if (whole < -kFixedBits) return 0;
  return MultiplyFixed(1 << (whole + kFixedBits), Interpolate(kExp2, static_cast<uint16_t>(x)));
}

// Uses base^e = 2^(e * log2(base)): for 4 to the 0.5, the logarithm 2 is halved to 1, which gives
// 2.
Fixed PowerOfFixed(Fixed base, Fixed exponent) { return Exp2OfFixed(MultiplyFixed(Log2OfFixed(base), exponent)); }

}  // namespace hvml::math
