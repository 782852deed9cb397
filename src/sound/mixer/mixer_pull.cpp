// How the mixer makes a block: first of its 8-bit sources, and then, if it is a 16-bit mixer, with the wide ones added.
#include "sound/mixer/mixer.h"

namespace hvml::sound {

Error Mixer::PullSourceData(SoundDataDescriptor** result) {
  const ScopedValue pulling(pulling_, true);
  // What the consumer left of the last block is never played, and from now on the output is elsewhere.
  given_ -= output_.frameCount;
  mark_.reset();
  if (clock_) clock_.Report();

  // Sources that a completion routine has just started must not look like the end of the sound.
  const auto isStarting = [](const MixerSource& input) { return input.playsNext && !input.playing; };
  do {
    MixBlock();
  } while (output_.frameCount == 0 && std::ranges::any_of(sources_, isStarting));

  // A clock is driven by the output, which therefore never ends.
  if (clock_) {
    if (output_.frameCount == 0) output_.flags |= kSoundClockPadding;
    PadWithSilence();
    clock_.Advance(format_.frameCount, format_.sampleRate);
  }
  given_ += output_.frameCount;
  *result = &output_;
  return Error::kNone;
}

void Mixer::MixBlock() {
  for (MixerSource& input : sources_) {
    input.playing = input.playsNext;
    input.position = 0;
  }
  lender_ = nullptr;
  output_ = {.format = format_.format,
             .channelCount = static_cast<int16_t>(Channels()),
             .sampleSize = format_.sampleSize,
             .sampleRate = format_.sampleRate,
             .buffer = unsignedMix_.data()};

  while (output_.frameCount < format_.frameCount && MixUnsignedRound()) {
  }
  if (format_.sampleSize == 16) MixWide();
}

bool Mixer::HasUnsignedFrames(const MixerSource& input) const { return input.HasFrames() && !HasWideFrames(input); }

bool Mixer::HasWideFrames(const MixerSource& input) const {
  return input.HasFrames() && format_.sampleSize == 16 && input.block->sampleSize != 8;
}

/// Gets a playing source more frames if it has none, from its next buffer if need be. False when there are no more.
bool Mixer::Fetch(MixerSource& input) {
  while (input.playing && !input.HasFrames()) {
    const Error pulled = input.Pull(format_.sampleSize);
    if (input.playing && !input.HasFrames()) Complete(input, pulled);
  }
  return input.playing;
}

/// A buffer that cannot be played is completed too: its owner would otherwise wait for ever.
void Mixer::Complete(MixerSource& input, Error outcome) {
  Interrupt(input);
  SoundParameterBlock* block = std::exchange(input.queued, nullptr);
  if (block) block->result = static_cast<int16_t>(outcome);
  while (block && block->completion && block->completion(&block)) {
    if (!block || !Failed(QueueSourceBuffer(input.Id(), block, 0))) return;
  }
}

/// Afterwards every playing source has frames, whatever the routines of one have done to another.
void Mixer::FetchAll() {
  do {
    disturbed_ = false;
    for (MixerSource& input : sources_) Fetch(input);
  } while (disturbed_);

  if (format_.flags & kMixerKeepsRates && !sources_.empty()) {
    const MixerSource& first = sources_.front();
    if (first.HasFrames() && first.block->sampleRate != 0) output_.sampleRate = first.block->sampleRate;
  }
}

void Mixer::Lend(MixerSource& input) {
  lender_ = &input;
  output_.buffer = input.block->buffer;
}

/// Mixes until the block is full or the first of the 8-bit sources needs more frames. False when none has any.
bool Mixer::MixUnsignedRound() {
  FetchAll();
  int frames = format_.frameCount - output_.frameCount;
  bool any = false;
  bool stereo = false;
  bool scaled = false;
  MixerSource* sounding = nullptr;
  voices_.Clear();
  for (MixerSource& input : sources_) {
    if (!HasUnsignedFrames(input)) continue;
    const SoundDataDescriptor& block = *input.block;
    frames = std::min(frames, block.frameCount);
    any = true;
    stereo |= block.channelCount == 2 || input.volume.left != input.volume.right;
    scaled |= !input.volume.IsUnit();
    if (block.buffer && voices_.Push({block.buffer, block.channelCount, &input.volumeTable})) sounding = &input;
  }
  if (!any) return false;

  // The first round decides on the block's channels.
  if (output_.frameCount == 0) output_.channelCount = stereo ? Channels() : 1;
  if (frames == format_.frameCount && voices_.size() == 1 && !scaled && voices_[0].channels <= Channels()) {
    Lend(*sounding);
    output_.channelCount = sounding->block->channelCount;
  } else {
    MixUnsigned(voices_, frames, output_.channelCount, output_.buffer + output_.frameCount * output_.channelCount);
  }

  output_.frameCount += frames;
  for (MixerSource& input : sources_) {
    if (!HasUnsignedFrames(input)) continue;
    input.TakeFrames(frames);
    input.position = output_.frameCount;
  }
  return true;
}

void Mixer::MixWide() {
  const std::span sum(sum_.data(), format_.frameCount);
  WidenUnsigned(output_.buffer, output_.channelCount, sum.first(output_.frameCount));
  lender_ = nullptr;
  output_.channelCount = Channels();
  if (output_.frameCount == 0 && LendWide()) return;

  std::ranges::fill(sum.subspan(output_.frameCount), StereoSum{});
  for (MixerSource& input : sources_) AddWide(input);
  ClipSum(sum.first(output_.frameCount), Channels(), wideMix_.data());
  output_.buffer = reinterpret_cast<uint8_t*>(wideMix_.data());
}

/// Hands on the block of a lone source that needs no change.
bool Mixer::LendWide() {
  const auto isWide = [this](const MixerSource& input) { return HasWideFrames(input); };
  if (std::ranges::count_if(sources_, isWide) != 1) return false;
  MixerSource& input = *std::ranges::find_if(sources_, isWide);
  const SoundDataDescriptor& block = *input.block;

  const bool mayBeShort = format_.flags & kSoundWholeBuffers && !clock_;
  if (block.frameCount < format_.frameCount && !mayBeShort) return false;
  if (!block.buffer || block.channelCount != Channels() || !input.volume.IsUnit()) return false;
  Lend(input);
  output_.frameCount = std::min(block.frameCount, format_.frameCount);
  input.TakeFrames(output_.frameCount);
  return true;
}

/// Goes on from where the source's 8-bit frames ended, if it has just changed over.
void Mixer::AddWide(MixerSource& input) {
  if (!HasWideFrames(input)) return;
  do {
    const SoundDataDescriptor& block = *input.block;
    const int frames = std::min(block.frameCount, format_.frameCount - input.position);
    if (block.buffer) {
      AddSamples(block.buffer, block.channelCount, input.volume, std::span(sum_).subspan(input.position, frames));
    }
    input.TakeFrames(frames);
    input.position += frames;
    output_.frameCount = std::max(output_.frameCount, input.position);
  } while (input.position < format_.frameCount && Fetch(input) && HasWideFrames(input));
}

void Mixer::PadWithSilence() {
  const int frameBytes = output_.channelCount * output_.sampleSize / 8;
  std::fill(output_.buffer + output_.frameCount * frameBytes, output_.buffer + format_.frameCount * frameBytes,
            output_.sampleSize == 8 ? kUnsignedSilence : 0);
  output_.frameCount = format_.frameCount;
}

}  // namespace hvml::sound
