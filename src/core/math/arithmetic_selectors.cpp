// The arithmetic calls: each takes its operands from wherever the host keeps them and forwards to support/.
#include "core/dispatch/serve.h"
#include "support/byte_order.h"
#include "support/wide.h"

namespace hvml {
namespace {

// The conversion is a template argument, so one adapter covers many rows. Both types are left out
// there and deduced from the function type that Serve expects.
template <auto kConvert, typename To, typename From>
void ConvertTo(To* result, const From* x) {
  *result = kConvert(*x);
}

// The same with the source first, for calls that pass their operands in the opposite order.
template <auto kConvert, typename From, typename To>
void ConvertInto(const From* x, To* result) {
  ConvertTo<kConvert>(result, x);
}

// For calls whose result is both stored and returned.
template <auto kConvert>
int32_t ConvertAndAnswer(int32_t* result, const double* x) {
  ConvertTo<kConvert>(result, x);
  return *result;
}

// One computation yields both values: the sine is the answer and the cosine goes out through the
// pointer, which must not be null.
Fract SineAndStoreCosine(Fixed degrees, Fract* cosine) {
  const math::SineAndCosine both = math::SinCosOfDegrees(degrees);
  *cosine = both.cosine;
  return both.sine;
}

// The second operand is both input and output. Signed overflow with a plain + would be undefined,
// hence the wrapping helper.
void Add(const Int64Pair* addend, Int64Pair* value) { *value = WrappingAdd<int64_t>(*value, *addend); }
// The first operand is taken from the second: 3 and 10 leave 7 in `value`.
void Subtract(const Int64Pair* subtrahend, Int64Pair* value) {
  *value = WrappingSubtract<int64_t>(*value, *subtrahend);
}
// Subtracting from zero with wrapping also covers the lowest 64-bit value, which has no positive
// counterpart.
void Negate(Int64Pair* value) { *value = WrappingSubtract<int64_t>(0, *value); }
// Gives -1, 0 or 1 without a subtraction that could overflow: for 3 and 5 it is 0 - 1 = -1.
int32_t Compare(const Int64Pair* a, const Int64Pair* b) { return (*a > *b) - (*a < *b); }
void Shift(Int64Pair* value, int16_t count) { *value = math::ShiftRound64(*value, count); }
// One operand is widened before multiplying, or the product would be formed in 32 bits: 65536 *
// 65536 is 4294967296, which needs 33. The product of two 32-bit values fits in 64.
void Multiply(int32_t a, int32_t b, Int64Pair* product) { *product = int64_t{a} * b; }

void MultiplyByFixed(const Int64Pair* value, Fixed factor, Int64Pair* product) {
  *product = math::Mul64ByFixed(*value, factor);
}

// The quotient is the return value and the dividend stays as it was; the remainder pointer is
// passed on without being read here.
int32_t Divide(const Int64Pair* dividend, int32_t divisor, int32_t* remainder) {
  return math::Div64By32(*dividend, divisor, remainder);
}

// Works in place, unlike Divide: the scaled value replaces the operand.
void Scale(Int64Pair* value, int32_t multiplier, int32_t divisor) {
  *value = math::Mul64Ratio(*value, multiplier, divisor);
}

void ScaleWithRemainder(Int64Pair* value, int32_t multiplier, int32_t divisor, int32_t* remainder) {
  *value = math::Mul64RatioWithRemainder(*value, multiplier, divisor, remainder);
}

// Functions whose parameters already fit the call are named directly; the rest go through the
// adapters above. The conversions to and from the 80-bit format appear twice, once for each
// operand order.
constexpr Row kRows[] = {
    Serve<LongToFixed, math::LongToFixed>,
    Serve<RoundFixedToLong, math::RoundFixedToLong>,
    Serve<RoundFixedToShort, math::RoundFixedToShort>,
    Serve<FixedToFract, math::FixedToFract>,
    Serve<FractToFixed, math::FractToFixed>,
    Serve<FixedToDouble, ConvertTo<math::FixedToDouble>>,
    Serve<FractToDouble, ConvertTo<math::FractToDouble>>,
    Serve<DoubleToFixed, ConvertAndAnswer<math::DoubleToFixed>>,
    Serve<DoubleToFract, ConvertAndAnswer<math::DoubleToFract>>,
    Serve<DoubleToExtended80, ConvertTo<math::EncodeExtended80>>,
    Serve<DoubleIntoExtended80, ConvertInto<math::EncodeExtended80>>,
    Serve<Extended80ToDouble, ConvertTo<math::DecodeExtended80>>,
    Serve<Extended80IntoDouble, ConvertInto<math::DecodeExtended80>>,

    Serve<MultiplyFixed, math::MultiplyFixed>,
    Serve<MultiplyFract, math::MultiplyFract>,
    Serve<DivideFixed, math::DivideFixed>,
    Serve<DivideFract, math::DivideFract>,
    Serve<RatioAsFixed, math::RatioAsFixed>,

    Serve<SquareRootFixedPoint, math::SquareRootFixedPoint>,
    Serve<SineOfFixedAngle, math::SineOfFixedAngle>,
    Serve<CosineOfFixedAngle, math::CosineOfFixedAngle>,
    Serve<ArcTangentOfPoint, math::ArcTangentOfPoint>,
    Serve<SinCosOfDegrees, SineAndStoreCosine>,
    Serve<Exp2OfFixed, math::Exp2OfFixed>,
    Serve<Log2OfFixed, math::Log2OfFixed>,
    Serve<PowerOfFixed, math::PowerOfFixed>,

    Serve<Add64, Add>,
    Serve<Sub64, Subtract>,
    Serve<Neg64, Negate>,
    Serve<Cmp64, Compare>,
    Serve<ShiftRound64, Shift>,
    Serve<Mul32To64, Multiply>,
    Serve<Mul64ByFixed, MultiplyByFixed>,
    Serve<Div64By32, Divide>,
    Serve<Mul64Ratio, Scale>,
    Serve<Mul64RatioWithRemainder, ScaleWithRemainder>,
    Serve<MulDivVia64, math::MulDivVia64>,
    Serve<MultiplyDivide64, math::MultiplyDivide64>,
    Serve<SwapWide, ByteSwapped<uint64_t>>,
};

}  // namespace

extern constexpr SelectorGroup kArithmeticSelectors = kRows;

}  // namespace hvml
