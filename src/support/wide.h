// The 64-bit operations that round or saturate, on plain values. hvml/math.h documents them.
#pragma once

#include "support/fixed_point.h"

namespace hvml::math {

/// Truncates if given a place for the remainder, and otherwise rounds.
constexpr int32_t Div64By32(int64_t dividend, int32_t divisor, int32_t* remainder = nullptr) {
  const uint64_t size = Magnitude(dividend) + (remainder ? 0 : Magnitude(divisor) / 2);
  const uint64_t quotient = divisor == 0 ? UINT64_MAX : size / Magnitude(divisor);
  if (remainder) *remainder = quotient > INT32_MAX ? INT32_MIN : static_cast<int32_t>(dividend % divisor);
  return WithSign(quotient, (dividend < 0) != (divisor < 0));
}

constexpr int32_t MulDivVia64(int32_t a, int32_t b, int32_t c) { return Div64By32(int64_t{a} * b, c); }

constexpr uint32_t MultiplyDivide64(uint32_t a, uint32_t b, uint32_t c) {
  const uint64_t product = uint64_t{a} * b;
  return product >> 32 >= c ? INT32_MAX : static_cast<uint32_t>(product / c);
}

constexpr int64_t ShiftRound64(int64_t value, int count) {
  if (count <= -64 || count >= 64) return 0;
  if (count <= 0) return value << -count;
  return (value >> count) + (value >> (count - 1) & 1);
}

constexpr int64_t Mul64ByFixed(int64_t value, Fixed factor) {
  const int64_t lowBits = value & (kFixedOne - 1);
  return WrappingAdd(WrappingMultiply(value >> kFixedBits, factor), ShiftRound64(lowBits * factor, kFixedBits));
}

// These two saturate when the result needs more than 64 bits.

int64_t Mul64Ratio(int64_t value, int32_t multiplier, int32_t divisor);
int64_t Mul64RatioWithRemainder(int64_t value, int32_t multiplier, int32_t divisor, int32_t* remainder = nullptr);

}  // namespace hvml::math
