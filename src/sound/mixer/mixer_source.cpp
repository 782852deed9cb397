/*
 * Keeps one mixer input supplied with frames from its component chain. Pull asks the head
 * component for blocks until one has frames left after any skipping, and the mixer uses these up
 * through TakeFrames before it pulls again. Delay puts a silent block or a skip count ahead of the
 * sound, and ForgetBlock drops both.
 */
#include "sound/mixer/mixer_source.h"

#include "support/result.h"

namespace hvml::sound {
namespace {

bool IsMixable(const SoundDataDescriptor& block, int widestSample) {
  // No sample of such a block is read, so its format does not matter.
  if (!block.buffer || block.frameCount <= 0) return true;
  return (block.channelCount == 1 || block.channelCount == 2) &&
         (block.sampleSize == 8 || block.sampleSize == widestSample);
}

}  // namespace

MixerSource::~MixerSource() {
  if (clock != ComponentId::kNone) CloseInstance(clock);
  // A pre-mixer owns the chain behind it, so closing the head is enough.
  if (Head() != ComponentId::kNone) CloseInstance(Head());
}

void MixerSource::SetVolume(Volume newVolume) {
  if (std::exchange(volume, newVolume) != newVolume) volumeTable = VolumeTable(volume);
}

Error MixerSource::BuildChain(const SoundDataDescriptor& from, const SoundDataDescriptor& to, uint32_t builderFlags) {
  if (pulling_ && (from.format != chainFormat.format || from.sampleSize != chainFormat.sampleSize)) {
    return Error::kSoundChannelBusy;
  }
  // The build may write to `chain` and still fail, so a pre-mixer is handed the current chain
  // either way.
  const Error built = BuildSoundChain(&from, &to, &chainFormat, builderFlags, &chain, 0);
  if (preMixer == ComponentId::kNone) return built;
  const Error attached = AttachSource(preMixer, Id(), chain);
  return Failed(built) ? built : attached;
}

Error MixerSource::InsertPreMixer(const SoundComponentLink& link) {
  if (link.mustBeZero != 0) return Error::kBadParameter;
  if (playing) return Error::kSoundChannelBusy;
  const ComponentInstance inserted = OpenInstanceOrZero(NextMatchingComponent(Component::kNone, &link.key));
  if (inserted == ComponentId::kNone) return Error::kCannotOpenHandler;

  if (const Error error = AttachSource(inserted, Id(), Head()); Failed(error)) {
    // It must not take the chain with it.
    AttachSource(inserted, Id(), ComponentId::kNone);
    CloseInstance(inserted);
    return error;
  }
  chain = Head();
  preMixer = inserted;
  // The block in hand came from the old head.
  ForgetBlock();
  if (link.linkId) *link.linkId = 0;
  return Error::kNone;
}

// Delay(-250) leaves an empty silent block and 250 frames to skip: Pull then uses up two blocks of
// 100 and half of a third. Negating in 64 bits keeps the lowest int32_t from overflowing.
void MixerSource::Delay(int32_t frames, int16_t sampleSize, int16_t channelCount) {
  silence_ = {.channelCount = channelCount, .sampleSize = sampleSize, .frameCount = std::max(frames, 0)};
  block = &silence_;
  framesToSkip_ = std::max<int64_t>(-int64_t{frames}, 0);
}

void MixerSource::ForgetBlock() {
  block = nullptr;
  framesToSkip_ = 0;
}

Error MixerSource::Pull(int widestSample) {
  const ScopedValue pulling(pulling_, true);
  while (true) {
    block = nullptr;
    SoundDataDescriptor* pulled = nullptr;
    TRY(PullSourceData(Head(), &pulled));
    if (pulled && !IsMixable(*pulled, widestSample)) return Error::kBadSoundFormat;
    block = pulled;
    if (!HasFrames()) return Error::kNone;

    const int skipped = static_cast<int>(std::min<int64_t>(framesToSkip_, block->frameCount));
    framesToSkip_ -= skipped;
    TakeFrames(skipped);
    if (HasFrames()) return Error::kNone;
  }
}

// Changes the descriptor that the head handed out. `frames` must not exceed its count.
void MixerSource::TakeFrames(int frames) {
  block->frameCount -= frames;
  if (block->buffer) block->buffer += frames * block->channelCount * (block->sampleSize / 8);
}

}  // namespace hvml::sound
