// Fixed-point arithmetic on plain values. hvml/math.h documents the rounding and the saturation.
#pragma once

#include "hvml/math.h"
#include "support/checked.h"

namespace hvml::math {

// Converts, multiplies and divides numbers with 16 (Fixed) or 30 (Fract) bits of fraction.
// Products go through RoundOff and quotients through Quotient; both compute on unsigned magnitudes
// and leave the sign and the 32-bit limit to WithSign.
inline constexpr int kFixedBits = 16;
inline constexpr int kFractBits = 30;

// Negating as unsigned gives INT32_MIN its magnitude, 0x80000000, where -x would overflow.
constexpr uint32_t Magnitude(int32_t x) { return x < 0 ? 0u - static_cast<uint32_t>(x) : x; }
constexpr uint64_t Magnitude(int64_t x) { return x < 0 ? 0u - static_cast<uint64_t>(x) : x; }

/// The 32-bit value nearest to the one with this magnitude and sign.
constexpr int32_t WithSign(uint64_t magnitude, bool negative) {
  // The magnitude of INT32_MIN itself is above INT32_MAX too; for a negative result this branch
  // then answers it exactly.
  if (magnitude > INT32_MAX) return negative ? INT32_MIN : INT32_MAX;
  return negative ? -static_cast<int32_t>(magnitude) : static_cast<int32_t>(magnitude);
}

/// Drops the low `bits` bits, rounding halves away from zero and saturating.
constexpr int32_t RoundOff(int64_t value, int bits) {
  // Half a unit is added to the magnitude, so both signs round alike: -0x18000 with 16 bits gives
  // 0x20000 >> 16, hence -2.
  return WithSign((Magnitude(value) + (uint64_t{1} << (bits - 1))) >> bits, value < 0);
}

/// a / b with `bits` bits of fraction.
constexpr int32_t Quotient(int32_t a, int32_t b, int bits) {
  // The sign of a picks the limit, and 0 / 0 counts as positive.
  if (b == 0) return a < 0 ? INT32_MIN : INT32_MAX;
  return WithSign(((uint64_t{Magnitude(a)} << bits) + Magnitude(b) / 2) / Magnitude(b), (a ^ b) < 0);
}

constexpr Fixed LongToFixed(int32_t integer) { return Saturate<Fixed>(int64_t{integer} << kFixedBits); }
constexpr int32_t RoundFixedToLong(Fixed x) { return RoundOff(x, kFixedBits); }
constexpr int16_t RoundFixedToShort(Fixed x) { return Saturate<int16_t>(RoundFixedToLong(x)); }
constexpr Fract FixedToFract(Fixed x) { return Saturate<Fract>(int64_t{x} << (kFractBits - kFixedBits)); }
constexpr Fixed FractToFixed(Fract x) { return RoundOff(x, kFractBits - kFixedBits); }

constexpr Fixed MultiplyFixed(Fixed a, Fixed b) {
  if (a == 0 || b == 0) return 0;
  // Tested after zero, so 0 times INT32_MIN is still 0. With any other factor, even a negative
  // one, INT32_MIN stays INT32_MIN.
  if (a == INT32_MIN || b == INT32_MIN) return INT32_MIN;
  return RoundOff(int64_t{a} * b, kFixedBits);
}

constexpr Fract MultiplyFract(Fract a, Fract b) { return RoundOff(int64_t{a} * b, kFractBits); }

constexpr Fixed DivideFixed(Fixed a, Fixed b) {
  return Quotient(std::max(a, -INT32_MAX), std::max(b, -INT32_MAX), kFixedBits);
}

// A scale that a and b share cancels out, so two Fixed values give a Fract. A Fixed over a Fract
// gives a Fixed.
constexpr Fract DivideFract(int32_t a, int32_t b) { return Quotient(a, b, kFractBits); }
constexpr Fixed RatioAsFixed(int16_t a, int16_t b) { return Quotient(a, b, kFixedBits); }

constexpr double FixedToDouble(Fixed x) { return x / double{kFixedOne}; }
constexpr double FractToDouble(Fract x) { return x / double{kFractOne}; }
Fixed DoubleToFixed(double x);
Fract DoubleToFract(double x);

Extended80 EncodeExtended80(double x);
double DecodeExtended80(const Extended80& x);

struct SineAndCosine {
  Fract sine;
  Fract cosine;
};

Fract SquareRootFixedPoint(uint32_t x);
Fract SineOfFixedAngle(Fixed angle);
Fract CosineOfFixedAngle(Fixed angle);
SineAndCosine SinCosOfDegrees(Fixed degrees);
Fixed ArcTangentOfPoint(Fixed x, Fixed y);
Fixed Exp2OfFixed(Fixed x);
Fixed Log2OfFixed(Fixed x);
Fixed PowerOfFixed(Fixed base, Fixed exponent);

}  // namespace hvml::math
