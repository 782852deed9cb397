// Conversions between fixed point, doubles and extended reals.
#include "support/fixed_point.h"

#include <bit>
#include <cmath>

#include "support/byte_order.h"

namespace hvml::math {
namespace {

constexpr int kDoubleFractionBits = 52;
constexpr int kDoubleMaxExponent = 0x7FF;
constexpr uint64_t kDoubleFractionMask = (uint64_t{1} << kDoubleFractionBits) - 1;

constexpr uint16_t kExtendedSign = 0x8000;
constexpr int kExtendedMaxExponent = 0x7FFF;
constexpr uint64_t kExtendedIntegerBit = uint64_t{1} << 63;

// Rebiasing adds 15360 to an exponent, so that of 1.0 goes from 1023 to 16383.
constexpr int kBiasDifference = 16383 - 1023;
constexpr int kExtraFractionBits = 63 - kDoubleFractionBits;

int32_t RoundUnits(double units) {
  // Doubling is exact, where adding a half could itself round.
  const double halves = std::fabs(units) * 2;
  // Halves round away from zero: 2.5 doubles to 5 and gives 3, while 2.4 doubles to 4.8, is cut to
  // 4 and gives 2. The bound keeps the cast defined; a NaN fails the comparison and takes the
  // large value too.
  const uint64_t magnitude = halves < 0x1p32 ? (static_cast<uint64_t>(halves) + 1) / 2 : UINT32_MAX;
  return WithSign(magnitude, std::signbit(units));
}

}  // namespace

Fixed DoubleToFixed(double x) { return RoundUnits(x * kFixedOne); }
Fract DoubleToFract(double x) { return RoundUnits(x * kFractOne); }

Extended80 EncodeExtended80(double x) {
  const auto bits = std::bit_cast<uint64_t>(x);
  int exponent = bits >> kDoubleFractionBits & kDoubleMaxExponent;
  uint64_t mantissa = (bits & kDoubleFractionMask) << kExtraFractionBits;

  if (exponent != 0) {
    // Infinities and NaNs keep an exponent of all ones, which rebiasing would turn into an
    // ordinary number.
    exponent = exponent == kDoubleMaxExponent ? kExtendedMaxExponent : exponent + kBiasDifference;
    // A double implies its leading one, but the extended form stores it.
    mantissa |= kExtendedIntegerBit;
  } else if (mantissa != 0) {
    const int leadingZeros = std::countl_zero(mantissa);
    // A subnormal double has no leading one, so its top set bit is shifted up and the exponent
    // lowered to match. The smallest has 52 leading zeros here and gets 15309, which is 2^-1074.
    // Zero skips both branches and stays all zero.
    exponent = 1 + kBiasDifference - leadingZeros;
    mantissa <<= leadingZeros;
  }

  Extended80 result;
  StoreBig<uint16_t>(result.bytes, (bits >> 63 ? kExtendedSign : 0) | exponent);
  StoreBig<uint64_t>(result.bytes + sizeof(uint16_t), mantissa);
  return result;
}

double DecodeExtended80(const Extended80& x) {
  const auto head = LoadBig<uint16_t>(x.bytes);
  const auto mantissa = LoadBig<uint64_t>(x.bytes + sizeof head);
  // Values below the normal range of a double clamp to exponent 0 and become zero; those above it
  // clamp to all ones and become infinity.
  const int exponent = std::clamp((head & kExtendedMaxExponent) - kBiasDifference, 0, kDoubleMaxExponent);

  uint64_t bits = static_cast<uint64_t>(exponent) << kDoubleFractionBits;
  // The mask removes the stored integer bit, which a double implies, and the low 11 bits are cut
  // off rather than rounded.
  if (exponent != 0 && exponent != kDoubleMaxExponent) bits |= mantissa >> kExtraFractionBits & kDoubleFractionMask;
  const auto magnitude = std::bit_cast<double>(bits);
  return head & kExtendedSign ? -magnitude : magnitude;
}

}  // namespace hvml::math
