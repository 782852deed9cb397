// Fixed-point, 64-bit and extended-real arithmetic.
//
// Unless a call says otherwise, a fixed-point result is rounded to the nearest unit, halves away from zero, and one
// that does not fit saturates to INT32_MAX or INT32_MIN. Division by zero saturates by the dividend's sign.
#pragma once

#include "hvml/call.h"

namespace hvml {

#pragma pack(push, 2)

/// A signed 64-bit value as records hold it. It converts to and from int64_t by itself.
struct Int64Pair {
  uint32_t low;
  int32_t high;

  Int64Pair() = default;
  constexpr Int64Pair(int64_t value) : low(static_cast<uint32_t>(value)), high(static_cast<int32_t>(value >> 32)) {}
  constexpr operator int64_t() const { return int64_t{high} << 32 | low; }
};

/// An 80-bit real, most significant byte first: the sign, 15 bits of exponent, and a mantissa with its integer bit.
struct Extended80 {
  uint8_t bytes[10];

  friend constexpr bool operator==(const Extended80&, const Extended80&) = default;
};

#pragma pack(pop)

// Conversions.

/// The integer as a Fixed; saturates outside -32768..32767.
inline constexpr Call<16, 6, Fixed(int32_t integer)> LongToFixed;
/// Rounds to the nearest integer, halves away from zero.
inline constexpr Call<16, 5, int32_t(Fixed x)> RoundFixedToLong;
/// Rounds as RoundFixedToLong, then saturates to 16 bits.
inline constexpr Call<16, 3, int16_t(Fixed x)> RoundFixedToShort;
/// Saturates outside -2..2.
inline constexpr Call<16, 4, Fract(Fixed x)> FixedToFract;
/// Rounds away the 14 lower bits of fraction.
inline constexpr Call<16, 7, Fixed(Fract x)> FractToFixed;
/// Exact; `result` receives the value.
inline constexpr Call<16, 16, void(double* result, const Fixed* x)> FixedToDouble;
/// Exact; `result` receives the value.
inline constexpr Call<16, 15, void(double* result, const Fract* x)> FractToDouble;
/// These two store the result and answer it too. Not-a-number saturates by its sign bit.
inline constexpr Call<16, 17, Fixed(Fixed* result, const double* x)> DoubleToFixed;
/// The same for a Fract.
inline constexpr Call<16, 18, Fract(Fract* result, const double* x)> DoubleToFract;

/// Exact, zeros, infinities and not-a-number included.
inline constexpr Call<43, 1, void(Extended80* result, const double* x)> DoubleToExtended80;
/// DoubleToExtended80 with its arguments the other way round.
inline constexpr Call<43, 3, void(const double* x, Extended80* result)> DoubleIntoExtended80;
/// These two truncate the mantissa. What lies outside a double's normal range becomes zero or infinity.
inline constexpr Call<43, 2, void(double* result, const Extended80* x)> Extended80ToDouble;
/// Extended80ToDouble with its arguments the other way round.
inline constexpr Call<43, 4, void(const Extended80* x, double* result)> Extended80IntoDouble;

// Products and quotients.

/// INT32_MIN times anything but zero is INT32_MIN.
inline constexpr Call<16, 2, Fixed(Fixed a, Fixed b)> MultiplyFixed;
/// A Fract times a Fixed is a Fixed.
inline constexpr Call<16, 8, Fract(Fract a, Fract b)> MultiplyFract;
/// a / b, rounded. INT32_MIN counts as -INT32_MAX.
inline constexpr Call<16, 9, Fixed(Fixed a, Fixed b)> DivideFixed;
/// The operands may be of any one format.
inline constexpr Call<16, 10, Fract(int32_t a, int32_t b)> DivideFract;
/// a / b as a Fixed, rounded.
inline constexpr Call<16, 1, Fixed(int16_t a, int16_t b)> RatioAsFixed;

// Functions. Angles are in radians, unless named as degrees.

/// The root of an unsigned 2.30 number, which may reach almost 4.
inline constexpr Call<16, 11, Fract(uint32_t x)> SquareRootFixedPoint;
/// The sine of an angle in radians.
inline constexpr Call<16, 12, Fract(Fixed angle)> SineOfFixedAngle;
/// The cosine of an angle in radians.
inline constexpr Call<16, 13, Fract(Fixed angle)> CosineOfFixedAngle;
/// The angle of the point (x, y), from -pi to pi.
inline constexpr Call<16, 14, Fixed(Fixed x, Fixed y)> ArcTangentOfPoint;
/// Answers the sine.
inline constexpr Call<4, 11, Fract(Fixed degrees, Fract* cosine)> SinCosOfDegrees;
/// These three interpolate in tables and are good to about three digits. The logarithm of 0 or less is INT32_MIN.
inline constexpr Call<4, 14, Fixed(Fixed x)> Exp2OfFixed;
/// The base-2 logarithm.
inline constexpr Call<4, 15, Fixed(Fixed x)> Log2OfFixed;
/// `base` to the power of `exponent`, through the logarithm; INT32_MAX when it does not fit.
inline constexpr Call<4, 16, Fixed(Fixed base, Fixed exponent)> PowerOfFixed;

// 64-bit integers. Sums wrap.

/// `*value` += `*addend`.
inline constexpr Call<4, 1, void(const Int64Pair* addend, Int64Pair* value)> Add64;
/// `*value` -= `*subtrahend`.
inline constexpr Call<4, 2, void(const Int64Pair* subtrahend, Int64Pair* value)> Sub64;
/// Negates `*value`; INT64_MIN stays as it is.
inline constexpr Call<4, 3, void(Int64Pair* value)> Neg64;
/// -1, 0 or 1 as `a` is less than, equal to or greater than `b`.
inline constexpr Call<4, 9, int32_t(const Int64Pair* a, const Int64Pair* b)> Cmp64;
/// Shifts right, rounding halves up; a negative count shifts left.
inline constexpr Call<4, 4, void(Int64Pair* value, int16_t count)> ShiftRound64;
/// The exact 64-bit product.
inline constexpr Call<4, 5, void(int32_t a, int32_t b, Int64Pair* product)> Mul32To64;
/// `*value` times a Fixed, rounded, into `*product`; wraps when it does not fit.
inline constexpr Call<4, 7, void(const Int64Pair* value, Fixed factor, Int64Pair* product)> Mul64ByFixed;
/// Truncates if given a place for the remainder, and otherwise rounds. On saturation the remainder is INT32_MIN.
inline constexpr Call<4, 6, int32_t(const Int64Pair* dividend, int32_t divisor, int32_t* remainder)> Div64By32;
/// Rounds halves away from zero, but truncates when the value is from 0 to 32767 and the multiplier's magnitude below
/// 65536. A zero divisor gives INT64_MAX.
inline constexpr Call<4, 8, void(Int64Pair* value, int32_t multiplier, int32_t divisor)> Mul64Ratio;
/// Truncates. The remainder, if wanted, is that of the magnitudes; it is left alone when the divisor is zero (both
/// words of the value then become INT32_MAX) or has the multiplier's magnitude.
inline constexpr Call<4, 12, void(Int64Pair* value, int32_t multiplier, int32_t divisor, int32_t* remainder)>
    Mul64RatioWithRemainder;
/// a * b / c, rounded.
inline constexpr Call<4, 10, int32_t(int32_t a, int32_t b, int32_t c)> MulDivVia64;
/// a * b / c, truncated; INT32_MAX when that needs more than 32 bits or `c` is zero.
inline constexpr Call<4, 13, uint32_t(uint32_t a, uint32_t b, uint32_t c)> MultiplyDivide64;
/// The eight bytes in reverse order.
inline constexpr Call<29, 33, uint64_t(uint64_t value)> SwapWide;

}  // namespace hvml
