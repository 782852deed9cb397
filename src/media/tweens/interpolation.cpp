/*
 * Works out the value of a built-in tween at a given fraction. FractionOf turns a position in a
 * duration into that fraction, and Interpolate picks by type how the stored pair of values is laid
 * out. A Mixer then walks both values in step, field by field, and collects the results in one
 * fixed buffer.
 */
#include "media/tweens/interpolation.h"

#include "hvml/track_inputs.h"
#include "support/byte_reader.h"
#include "support/fixed_point.h"

namespace hvml::tweens {
namespace {

/// Reads the fields of the start and the end value side by side, and writes those between them.
class Mixer {
 public:
  // The start value lies first and the end value right after it. start_ is cut off here, not in
  // the initialiser list, because it is declared before end_ and would be initialised ahead of it.
  Mixer(ByteView stored, size_t valueBytes, Fixed fraction) : end_(stored), fraction_(fraction) {
    start_ = end_.Slice(valueBytes);
  }

  template <std::integral T>
  void Keep() {
    end_.Skip(sizeof(T));
    Append(start_.Big<T>());
  }

  // Each field is mixed at full width, whatever its stored size.
  // NOLINTBEGIN(modernize-use-auto)
  template <std::integral T>
  void Mix() {
    // For example, 100 and 200 at one half give 100 + 50 = 150.
    const int32_t start = start_.Big<T>();
    const int32_t distance = WrappingSubtract<int32_t>(end_.Big<T>(), start);
    Append(static_cast<T>(WrappingAdd(start, math::MultiplyFixed(distance, fraction_))));
  }

  template <std::floating_point T>
  void Mix() {
    using Bits = std::conditional_t<sizeof(T) == sizeof(uint32_t), uint32_t, uint64_t>;
    const double start = std::bit_cast<T>(start_.Big<Bits>());
    const double end = std::bit_cast<T>(end_.Big<Bits>());
    Append(static_cast<T>(start + (end - start) * math::FixedToDouble(fraction_)));
  }
  // NOLINTEND(modernize-use-auto)

  /// Mixes all the fields that remain.
  template <typename T>
  Result<Value> Finish() {
    while (!start_.AtEnd()) Mix<T>();
    // The end value lies last, so a store too short for both is noticed here.
    if (!end_.Ok()) return Error::kAtomNotFound;
    return value_;
  }

 private:
  void Append(auto field) {
    std::memcpy(value_.bytes.data() + value_.size, &field, sizeof field);
    value_.size += sizeof field;
  }

  ByteReader start_;
  ByteReader end_;
  Fixed fraction_;
  Value value_{};
};

// Record gives the size of one whole value, Field the type of each number in it.
template <typename Record, typename Field = Record>
Result<Value> MixFields(ByteView stored, Fixed fraction) {
  return Mixer(stored, sizeof(Record), fraction).Finish<Field>();
}

Result<Value> MixGraphicsMode(ByteView stored, Fixed fraction) {
  Mixer mixer(stored, sizeof(GraphicsModeInput), fraction);
  mixer.Keep<int32_t>();
  return mixer.Finish<uint16_t>();
}

}  // namespace

Fixed FractionOf(int64_t elapsed, int64_t length) {
  constexpr Fixed kKeptBits = ~0xF;
  if (elapsed < 0) return 0;
  if (elapsed >= length) return kFixedOne;
  // The tests above leave a length over 0 to divide by. The low four bits are dropped: a quotient
  // of 0x5555 becomes 0x5550.
  return math::DivideFixed(Saturate<int32_t>(elapsed), Saturate<int32_t>(length)) & kKeptBits;
}

Result<Value> Interpolate(TweenType type, ByteView stored, Fixed fraction) {
  using enum TweenType;
  switch (type) {
    case kShort: return MixFields<int16_t>(stored, fraction);
    case kLong:
    case kFixed: return MixFields<int32_t>(stored, fraction);
    case kPoint: return MixFields<Point, int16_t>(stored, fraction);
    case kRect:
    case kRegion: return MixFields<Rect, int16_t>(stored, fraction);
    case kMatrix: return MixFields<TransformMatrix3x3, int32_t>(stored, fraction);
    case kColor: return MixFields<RgbColor, uint16_t>(stored, fraction);
    case kGraphicsMode: return MixGraphicsMode(stored, fraction);
    case kFloat: return MixFields<float>(stored, fraction);
    case kDouble: return MixFields<double>(stored, fraction);
    default: return Error::kUnsupportedFeature;
  }
}

}  // namespace hvml::tweens
