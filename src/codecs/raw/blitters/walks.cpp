#include "codecs/raw/blitters/walks.h"

namespace hvml::codecs {
namespace {

constexpr uint32_t kFractionBits = kFixedOne - 1;

}  // namespace

AxisWalk::AxisWalk(Fixed start, Fixed step, int size, int shift)
    : position_((start >> 16) + shift),
      direction_(step < 0 ? -1 : 1),
      last_(size - 1),
      travel_(start & kFractionBits),
      stride_(step < 0 ? 0u - step : step),
      isLate_(stride_ < kFixedOne) {}

AxisWalk::Sample AxisWalk::Next() {
  const Sample sample = {static_cast<uint16_t>(std::clamp(position_, 0, last_)), moves_};
  if (!isLate_) travel_ += stride_;
  if (const int pixels = static_cast<int>(travel_ >> 16)) {
    // Past its far edge the walk shows that edge, however much further it goes.
    position_ = direction_ > 0 ? std::min(position_ + pixels, last_) : std::max(position_ - pixels, 0);
    ++moves_;
  }
  travel_ &= kFractionBits;
  if (isLate_) travel_ += stride_;
  return sample;
}

void AxisWalk::Fill(std::span<Sample> samples) {
  for (Sample& sample : samples) sample = Next();
}

}  // namespace hvml::codecs
