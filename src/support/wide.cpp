#include "support/wide.h"

namespace hvml::math {
namespace {

/// value * multiplier / divisor, with `bias` added to the product's magnitude first. The divisor is not zero.
int64_t Scale(int64_t value, int32_t multiplier, int32_t divisor, uint32_t bias, int32_t* remainder) {
  const uint32_t m = Magnitude(multiplier);
  const uint32_t d = Magnitude(divisor);
  if (m == d) return multiplier == divisor ? value : WrappingSubtract<int64_t>(0, value);

  // The product may need 96 bits, so the whole multiples of the divisor are scaled apart from the rest.
  const uint64_t rest = Magnitude(value) % d * m + bias;
  if (remainder) *remainder = static_cast<int32_t>(rest % d);
  std::optional<int64_t> magnitude = CheckedMultiply<int64_t>(Magnitude(value) / d, m);
  if (magnitude) magnitude = CheckedAdd<int64_t>(*magnitude, rest / d);

  const bool negative = (value < 0) != ((multiplier ^ divisor) < 0);
  if (!magnitude) return negative ? INT64_MIN : INT64_MAX;
  return negative ? -*magnitude : *magnitude;
}

}  // namespace

int64_t Mul64Ratio(int64_t value, int32_t multiplier, int32_t divisor) {
  if (divisor == 0) return INT64_MAX;
  // The short path is for a value whose high word is 0; a negative value, however small, is rounded.
  const bool truncates = value >= 0 && value < 0x8000 && Magnitude(multiplier) < 0x10000;
  return Scale(value, multiplier, divisor, truncates ? 0 : Magnitude(divisor) / 2, nullptr);
}

int64_t Mul64RatioWithRemainder(int64_t value, int32_t multiplier, int32_t divisor, int32_t* remainder) {
  if (divisor == 0) return int64_t{INT32_MAX} << 32 | INT32_MAX;
  return Scale(value, multiplier, divisor, 0, remainder);
}

}  // namespace hvml::math
