#pragma once

#include <algorithm>

#include "hvml/sound_components.h"
#include "sound/codecs/codec.h"

namespace hvml::sound {

/// Steps through block after block of int16_t or uint8_t samples at a 16.16 pace, without a seam between blocks.
template <typename Sample>
class Resampler {
 public:
  static constexpr uint32_t kOne = 0x10000;
  static constexpr Sample kSilence = sizeof(Sample) == 1 ? kUnsignedSilence : 0;

  /// Source frames for each frame of output.
  static constexpr uint32_t StepFor(SoundRate sourceRate, SoundRate multiplier, SoundRate outputRate) {
    constexpr uint64_t kMaxStep = 0x3FFFC0;
    return outputRate == 0 ? kMaxStep : std::min(uint64_t{sourceRate} * multiplier / outputRate, kMaxStep);
  }

  /// The frame of the present block that comes next. At or past the block's end, the block is used up.
  int64_t Position() const { return position_; }

  /// Goes on in the next block, as far into it as the position had run past the end of this one.
  void LeaveBlock(int32_t blockFrames) { position_ = std::max<int64_t>(position_ - blockFrames, 0); }

  /// Starts on a block that follows straight on from the last. The last frame is kept, to interpolate from.
  void Restart(int64_t position) {
    position_ = position;
    fraction_ = 0;
  }

  /// Starts on a sound that comes after silence, which its first frames are interpolated from.
  void RestartAfterSilence() {
    Restart(0);
    FollowSilence();
  }

  /// Passes over frames that the caller has handed on as they are. `block` is null for silence.
  void Skip(const Sample* block, int32_t blockFrames, int channels, int32_t frames) {
    position_ += frames;
    if (block) {
      RememberLastFrame(block, blockFrames, channels);
    } else if (frames > 0) {
      FollowSilence();
    }
  }

  /// Writes frames until the block is used up or there are `maxFrames`, and answers how many.
  int Resample(const Sample* block, int32_t blockFrames, int channels, uint32_t step, bool interpolate, Sample* out,
               int maxFrames) {
    const int64_t ahead = (blockFrames - position_) * kOne - fraction_;
    if (ahead <= 0) {
      RememberLastFrame(block, blockFrames, channels);
      return 0;
    }
    const int frames =
        step == 0 ? maxFrames : static_cast<int>(std::min<int64_t>((ahead + step - 1) / step, maxFrames));

    // Doubling the rate without interpolation sounds bad enough that it is never done.
    if (step == kOne / 2 || (interpolate && step % kOne != 0)) {
      (channels == 1 ? Interpolate<1> : Interpolate<2>)(*this, block, step, out, frames);
    } else {
      (channels == 1 ? Pick<1> : Pick<2>)(*this, block, step, out, frames);
    }

    const uint64_t travelled = fraction_ + uint64_t{step} * frames;
    fraction_ = travelled % kOne;
    Skip(block, blockFrames, channels, static_cast<int32_t>(travelled / kOne));
    return frames;
  }

 private:
  // These two count in 16.16 from the present position, which 1,024 frames at the greatest step cannot overflow.

  template <int kChannels>
  static void Pick(const Resampler& state, const Sample* block, uint32_t step, Sample* out, int frames) {
    const Sample* start = block + state.position_ * kChannels;
    for (uint32_t at = state.fraction_; frames > 0; --frames, at += step, out += kChannels) {
      std::copy_n(start + at / kOne * kChannels, kChannels, out);
    }
  }

  template <int kChannels>
  static void Interpolate(const Resampler& state, const Sample* block, uint32_t step, Sample* out, int frames) {
    const Sample* start = block + state.position_ * kChannels;
    uint32_t at = state.fraction_;
    if (state.position_ == 0) {
      const Sample* before = state.hasLastFrame_ ? state.lastFrame_ : start;
      for (; frames > 0 && at < kOne; --frames, at += step, out += kChannels) Blend<kChannels>(before, start, at, out);
    }
    for (; frames > 0; --frames, at += step, out += kChannels) {
      const Sample* current = start + at / kOne * kChannels;
      Blend<kChannels>(current - kChannels, current, at % kOne, out);
    }
  }

  template <int kChannels>
  static void Blend(const Sample* from, const Sample* to, uint32_t fraction, Sample* out) {
    for (int side = 0; side < kChannels; ++side) {
      // The product can take 33 bits, but only its bits 16 to 31 reach the sample.
      out[side] = static_cast<Sample>(from[side] + (static_cast<uint32_t>(to[side] - from[side]) * fraction >> 16));
    }
  }

  void FollowSilence() {
    std::fill_n(lastFrame_, kMaxChannels, kSilence);
    hasLastFrame_ = true;
  }

  void RememberLastFrame(const Sample* block, int32_t blockFrames, int channels) {
    const int64_t passed = std::min<int64_t>(position_, blockFrames);
    if (passed == 0) return;
    const Sample* frame = block + (passed - 1) * channels;
    lastFrame_[0] = frame[0];
    lastFrame_[1] = frame[channels - 1];
    hasLastFrame_ = true;
  }

  int64_t position_ = 0;
  uint32_t fraction_ = 0;
  Sample lastFrame_[kMaxChannels] = {};
  bool hasLastFrame_ = false;
};

}  // namespace hvml::sound
