// The 8-bit and 16-bit rate converters, which bring a source's chain to the mixer's rate.
#include "sound/codecs/resampler.h"
#include "sound/converters/converter.h"
#include "support/checked.h"

namespace hvml::sound {
namespace {

/// 22,254.5454 Hz
constexpr SoundRate kInitialOutputRate = 0x56EE8BA3;

template <typename Sample>
class RateConverter : public Converter {
 public:
  RateConverter() { output = {.format = kFormat, .sampleSize = kSampleSize}; }

  Error NegotiateOutputFormat(const SoundDataDescriptor* request, SoundDataDescriptor** offered) {
    const bool acceptable = request->format == kFormat && request->sampleSize == kSampleSize;
    output.sampleRate = request->sampleRate;
    output.channelCount = request->channelCount;
    if (acceptable) {
      givesWholeBuffers_ = request->flags & kSoundWholeBuffers;
      maxFrames = PullLimit(*request);
      outputRate_ = request->sampleRate;
    }
    return Negotiate(acceptable, *request, offered);
  }

  Error PullSourceData(SoundDataDescriptor** result) {
    *result = &output;
    // A sound that would never be used up.
    if (Step() == 0) return Error::kBadParameter;
    TRY(BeginStream());
    // A long step may pass over a short block without landing in it.
    do {
      if (block->frameCount <= 0) TRY(PullBlock());
      if (block->frameCount <= 0) return Deliver(output.buffer, 0, result);
      output.channelCount = block->channelCount;
      TRY(block->buffer ? ConvertSamples(result) : ConvertSilence(result));

      // The source's descriptor stays as it came until the block is used up: the position is counted from its start.
      const bool usedUp = resampler_.Position() >= block->frameCount;
      if (usedUp) resampler_.LeaveBlock(std::exchange(block->frameCount, 0));
      overshoot_ = usedUp ? resampler_.Position() : 0;
    } while (output.frameCount == 0);
    return Error::kNone;
  }

  Error QueueSourceBuffer(SoundSourceId id, SoundParameterBlock* parameters, uint32_t flags) {
    const SoundRate sourceRate = parameters->data.sampleRate;
    if (Resampler<Sample>::StepFor(sourceRate, parameters->rateMultiplier, outputRate_) == 0) {
      return Error::kBadParameter;
    }
    quality_ = parameters->quality;
    multiplier_ = parameters->rateMultiplier;
    sourceRate_ = sourceRate;
    // A buffer that is to wait, for a start or for a time of its own, or that comes after the source has run dry, does
    // not follow straight on from the last: the source has been silent in between.
    if (flags & (kQueueWithoutStarting | kQueueAfterSilence) || parameters->data.flags & kSoundScheduledStart) {
      resampler_.RestartAfterSilence();
      overshoot_ = 0;
    } else {
      resampler_.Restart(overshoot_);
    }
    return Converter::QueueSourceBuffer(id, parameters, flags);
  }

  Error StopSources(int16_t count, const SoundSourceId* ids) {
    resampler_ = {};
    overshoot_ = 0;
    return Converter::StopSources(count, ids);
  }

  Error QueryInfo(SoundSourceId id, FourCc selector, void* value) {
    if (selector != kSoundInfoRateMultiplier) return hvml::QueryInfo(source, id, selector, value);
    *static_cast<SoundRate*>(value) = multiplier_;
    return Error::kNone;
  }

  Error ChangeInfo(SoundSourceId id, FourCc selector, Word value) {
    const bool isRate = selector == kSoundInfoRateMultiplier || selector == kSoundInfoSampleRate;
    if (isRate && value == 0) return Error::kBadParameter;
    switch (selector) {
      case kSoundInfoQuality: quality_ = value; break;
      case kSoundInfoRateMultiplier: multiplier_ = value; break;
      case kSoundInfoSampleRate: output.sampleRate = outputRate_ = value; break;
      default: return hvml::ChangeInfo(source, id, selector, value);
    }
    return Error::kNone;
  }

 private:
  static constexpr FourCc kFormat = sizeof(Sample) == 1 ? kSoundRaw : kSoundLittleEndian;
  static constexpr int16_t kSampleSize = 8 * sizeof(Sample);
  static constexpr uint32_t kOne = Resampler<Sample>::kOne;

  uint32_t Step() const { return Resampler<Sample>::StepFor(sourceRate_, multiplier_, outputRate_); }

  Error ConvertSilence(SoundDataDescriptor** result) {
    const int32_t frames = block->frameCount;
    if (resampler_.Position() >= frames) return Deliver(nullptr, 0, result);
    resampler_.Skip(nullptr, frames, 0, static_cast<int32_t>(frames - resampler_.Position()));
    return Deliver(nullptr, Step() == 0 ? frames : Saturate<int32_t>(int64_t{frames} * kOne / Step()), result);
  }

  Error ConvertSamples(SoundDataDescriptor** result) {
    TRY(CheckChannels(*block));
    if (block->sampleSize != kSampleSize) return Error::kBadSampleSize;
    auto* samples = reinterpret_cast<Sample*>(block->buffer);
    const int channels = block->channelCount;

    if (const uint32_t step = Step(); step != kOne) {
      const bool interpolate = quality_ & kSoundInterpolate;
      const int frames =
          resampler_.Resample(samples, block->frameCount, channels, step, interpolate, samples_, maxFrames);
      return Deliver(samples_, frames, result);
    }

    // At the output's own rate the consumer reads the source's buffer itself.
    const auto first = static_cast<int32_t>(std::min<int64_t>(resampler_.Position(), block->frameCount));
    const int32_t frames = std::min(block->frameCount - first, givesWholeBuffers_ ? INT32_MAX : maxFrames);
    resampler_.Skip(samples, block->frameCount, channels, frames);
    return Deliver(samples + static_cast<size_t>(first) * channels, frames, result);
  }

  SoundRate sourceRate_ = 0;
  SoundRate multiplier_ = kOne;
  SoundRate outputRate_ = kInitialOutputRate;
  uint32_t quality_ = 0;
  bool givesWholeBuffers_ = false;

  Resampler<Sample> resampler_;
  /// How far the last pull ran past the end of its block. A newly queued buffer is entered that far in.
  int64_t overshoot_ = 0;
  Sample samples_[kMaxPullFrames * kMaxChannels];
};

template <typename Storage>
constexpr ComponentRow<Storage> kRows[] = {
    Serves<ComponentOpen, OpenSoundStorage<Storage>>,
    Serves<ComponentClose, CloseStorage<Storage>>,
    Answers<ComponentVersion, 0x10004>,
    Serves<AttachSource, &Storage::AttachAndNegotiate>,
    Serves<PullSourceData, &Storage::PullSourceData>,
    Serves<NegotiateOutputFormat, &Storage::NegotiateOutputFormat>,
    Serves<QueryInfo, &Storage::QueryInfo>,
    Serves<ChangeInfo, &Storage::ChangeInfo>,
    Serves<StopSources, &Storage::StopSources>,
    Serves<QueueSourceBuffer, &Storage::QueueSourceBuffer>,
};

}  // namespace

extern "C" int32_t Rate8Dispatch(const ComponentCallBlock* block, void* storage) {
  return DispatchOrForward<kRows<RateConverter<uint8_t>>>(block, storage);
}

extern "C" int32_t Rate16Dispatch(const ComponentCallBlock* block, void* storage) {
  return DispatchOrForward<kRows<RateConverter<int16_t>>>(block, storage);
}

}  // namespace hvml::sound
