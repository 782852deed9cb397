// The mixer's sources and its control calls.
#include "sound/mixer/mixer.h"

#include "hvml/clocks.h"
#include "hvml/features.h"
#include "sound/ratio.h"
#include "sound/sound_storage.h"
#include "sound/sound_table.h"
#include "support/checked.h"

namespace hvml::sound {
namespace {

constexpr int32_t kMaxBlockFrames = 32764;
constexpr int16_t kBlockQueued = 1;
constexpr uint32_t kUsualChain = kSoundIsSource | kSoundConvertsRate;

bool ClocksAreAllowed() {
  constexpr FourCc kMediaLayerFeature = "hvim"_cc;
  int32_t version = 0;
  return !Failed(GetSelectorValue(kMediaLayerFeature, &version));
}

}  // namespace

Error Mixer::Open(ComponentInstance self) {
  Mixer* mixer = NewSoundStorage<Mixer>(self);
  if (!mixer) return Error::kOutOfMemory;
  mixer->clocksAllowed_ = ClocksAreAllowed();
  return Error::kNone;
}

Result<MixerSource*> Mixer::Find(SoundSourceId id) {
  const auto found = std::ranges::find(sources_, id, &MixerSource::Id);
  if (found == sources_.end()) return Error::kBadSoundChannel;
  return &*found;
}

SoundDataDescriptor Mixer::UnsignedFormat() const {
  SoundDataDescriptor format = format_;
  format.format = kSoundRaw;
  format.sampleSize = 8;
  return format;
}

Error Mixer::NegotiateOutputFormat(const SoundDataDescriptor* request, SoundDataDescriptor**) {
  // An output of no rate would have the clock count each block as the longest time there is.
  if (request->sampleRate == 0) return Error::kBadParameter;
  const bool wide = request->sampleSize == 16;
  if (!wide && request->sampleSize != 8) return Error::kBadSampleSize;
  if (request->format != (wide ? kSoundLittleEndian : kSoundRaw)) return Error::kBadSoundFormat;

  // The buffers may move, and until all are in place there is room for nothing.
  output_.frameCount = format_.frameCount = 0;
  mark_.reset();
  lastStart_.reset();
  const int32_t frames = std::clamp(request->frameCount, 0, kMaxBlockFrames);
  const int32_t wideFrames = wide ? frames : 0;
  if (!unsignedMix_.Resize(2 * frames) || !sum_.Resize(wideFrames) || !wideMix_.Resize(2 * wideFrames)) {
    return Error::kOutOfMemory;
  }
  format_ = *request;
  format_.frameCount = frames;
  return Error::kNone;
}

Error Mixer::AddMixerSource(SoundSourceId* id) {
  if (!voices_.Reserve(sources_.size() + 1)) return Error::kOutOfMemory;
  std::list<MixerSource> added(1);
  const SoundDataDescriptor format = UnsignedFormat();
  TRY(added.front().BuildChain(format, format, kUsualChain));
  *id = added.front().Id();
  sources_.splice(sources_.end(), added);
  return Error::kNone;
}

Error Mixer::RemoveMixerSource(SoundSourceId id) {
  MixerSource& input = *TRY(Find(id));
  if (pulling_) return Error::kSoundChannelBusy;
  Interrupt(input);
  CloseClock(input);
  const Error closed = CloseInstance(input.Head());
  input.preMixer = input.chain = ComponentId::kNone;
  sources_.remove_if([&](const MixerSource& other) { return &other == &input; });
  return closed;
}

Error Mixer::AttachSource(SoundSourceId id, ComponentInstance chain) {
  MixerSource& input = *TRY(Find(id));
  input.preMixer = ComponentId::kNone;
  input.chain = chain;
  input.ForgetBlock();
  return Error::kNone;
}

Error Mixer::QuerySource(SoundSourceId id, ComponentInstance* chain) {
  *chain = TRY(Find(id))->Head();
  return Error::kNone;
}

/// Stops a source where it is, and takes back whatever of its buffer the consumer has not used yet.
void Mixer::Interrupt(MixerSource& input) {
  input.SetPlaying(false);
  input.waitsForItsTime = false;
  input.ForgetBlock();
  if (lender_ == &input) {
    lender_ = nullptr;
    DropRestOfBlock();
  }
}

/// What the consumer has not taken of the block will not be played.
void Mixer::DropRestOfBlock() {
  if (!pulling_) given_ -= output_.frameCount;
  output_.frameCount = 0;
}

Error Mixer::QueueSourceBuffer(SoundSourceId id, SoundParameterBlock* block, uint32_t flags) {
  const Result<MixerSource*> input = Find(id);
  const Error error = input ? Queue(**input, *block, flags) : input.error();
  if (Failed(error)) block->result = static_cast<int16_t>(error);
  return error;
}

Error Mixer::Queue(MixerSource& input, SoundParameterBlock& block, uint32_t flags) {
  Interrupt(input);
  input.queued = nullptr;
  disturbed_ = true;

  // Even a 16-bit mixer mixes 8-bit sources as they are, and widens the result.
  const SoundDataDescriptor target = block.data.sampleSize == 8 ? UnsignedFormat() : format_;
  TRY(input.BuildChain(block.data, target, format_.flags & kMixerKeepsRates ? kSoundIsSource : kUsualChain));
  if (!(format_.flags & kMixerIgnoresVolume)) {
    input.SetVolume({static_cast<uint16_t>(block.leftVolume), static_cast<uint16_t>(block.rightVolume)});
  }
  TRY(hvml::QueueSourceBuffer(input.Head(), input.Id(), &block, flags));

  const bool starts = !(flags & kQueueWithoutStarting);
  const bool onTime = block.data.flags & kSoundScheduledStart;
  if (onTime && input.clock == ComponentId::kNone) return Error::kNoSuchHandler;
  if (starts) TakeBackPadding();
  if (starts && onTime) PlaceStart(input, block.data);
  input.queued = &block;
  input.SetPlaying(starts);
  input.waitsForItsTime = onTime && !starts;
  block.result = starts ? kBlockQueued : 0;
  return Error::kNone;
}

/// The sound is heard at its time of the clock: it waits behind what the mixer and the device still hold, or, when it
/// is late, leaves out the frames that it is late by.
void Mixer::PlaceStart(MixerSource& input, const SoundDataDescriptor& data) {
  const int64_t heard = FrameHeardAt(input.clock, *static_cast<const TimeRecord*>(data.reserved));
  const int64_t next = pulling_ ? given_ + input.position : given_;
  // Even a 16-bit mixer mixes 8-bit sources as they are.
  const int16_t sampleSize = data.sampleSize == 8 ? int16_t{8} : format_.sampleSize;
  input.Delay(Saturate<int32_t>(heard - next), sampleSize, data.channelCount);
}

/// The clock goes on while starts arrive, and what the device holds is told only in whole milliseconds. So every start
/// until the next pull is placed from one reading of both, and one for the time of the last start is put on its frame:
/// sounds meant for one time are heard from one frame however late each arrives, even with a pull between them.
int64_t Mixer::FrameHeardAt(ComponentInstance clock, const TimeRecord& time) {
  if (lastStart_ && lastStart_->time.value == time.value && lastStart_->time.scale == time.scale) {
    return lastStart_->frame;
  }
  if (!mark_) {
    TimeRecord now = {};
    ClockReadTime(clock, &now);
    mark_ = {now, given_ - (pulling_ ? 0 : output_.frameCount) - UnheardFrames()};
  }
  lastStart_ = {time, mark_->frame + FramesBetween(mark_->time, time, format_.sampleRate)};
  return lastStart_->frame;
}

/// How long a sound that starts now waits behind what the mixer and the device still hold: the rest of a block that
/// only keeps the clock running is taken back when it starts.
TimeRecord Mixer::WaitBeforeHeard() const {
  const bool padding = !pulling_ && output_.flags & kSoundClockPadding;
  const int64_t held = pulling_ || padding ? 0 : output_.frameCount;
  return {held + UnheardFrames(), static_cast<TimeScale>(HertzOf(format_.sampleRate)), nullptr};
}

/// What the device has been given and has yet to play.
int64_t Mixer::UnheardFrames() const {
  if (!unheard_) return 0;
  return int64_t{unheard_->milliseconds(unheard_->device)} * HertzOf(format_.sampleRate) / 1000;
}

/// A sound that starts now follows what the device has already taken, not the rest of a block that only kept the clock
/// running.
void Mixer::TakeBackPadding() {
  if (pulling_ || !(output_.flags & kSoundClockPadding) || output_.frameCount <= 0) return;
  clock_.TakeBack(output_.frameCount, format_.sampleRate);
  DropRestOfBlock();
}

Error Mixer::PlayNext(int16_t count, const SoundSourceId* ids, bool plays) {
  if (plays) TakeBackPadding();
  for (int i = 0; i < count; ++i) {
    MixerSource& input = *TRY(Find(ids[i]));
    // Those that start together are placed together, before the device can take the sound of one ahead.
    if (plays && std::exchange(input.waitsForItsTime, false) && input.queued && input.clock != ComponentId::kNone) {
      PlaceStart(input, input.queued->data);
    }
    input.playsNext = plays;
  }
  return Error::kNone;
}

Error Mixer::StopSources(int16_t count, const SoundSourceId* ids) {
  Error outcome = Error::kNone;
  for (int i = 0; i < count; ++i) outcome = Stop(*TRY(Find(ids[i])));
  return outcome;
}

Error Mixer::Stop(MixerSource& input) {
  Interrupt(input);
  SoundParameterBlock* block = std::exchange(input.queued, nullptr);
  const SoundSourceId id = input.Id();
  const Error stopped = input.chain == ComponentId::kNone ? Error::kNone : hvml::StopSources(input.Head(), 1, &id);
  if (block) {
    block->result = static_cast<int16_t>(Error::kTransferAborted);
    if (block->completion) block->completion(&block);
  }
  return stopped;
}

Error Mixer::QueryInfo(SoundSourceId id, FourCc selector, void* value) {
  const MixerSource& input = *TRY(Find(id));
  switch (selector) {
    case kSoundInfoClock:
      *static_cast<ComponentInstance*>(value) = input.clock;
      return input.clock == ComponentId::kNone ? Error::kNoSuchHandler : Error::kNone;
    case kSoundInfoVolume: *static_cast<uint32_t*>(value) = input.volume.ToWord(); return Error::kNone;
    case kSoundInfoUnheard: *static_cast<TimeRecord*>(value) = WaitBeforeHeard(); return Error::kNone;
    default: return hvml::QueryInfo(input.Head(), id, selector, value);
  }
}

Error Mixer::ChangeInfo(SoundSourceId id, FourCc selector, Word value) {
  if (selector == kSoundInfoSampleRate) return ChangeRate(value);
  if (selector == kSoundInfoUnheard) {
    unheard_ = FromWords<const UnheardSound*>(value);
    return Error::kNone;
  }
  MixerSource& input = *TRY(Find(id));
  switch (selector) {
    case kSoundInfoClock:
      if (FromWords<bool>(value)) return OpenClock(input);
      CloseClock(input);
      return Error::kNone;
    case kSoundInfoVolume:
      if (!(format_.flags & kMixerIgnoresVolume)) input.SetVolume(Volume::FromWord(value));
      return Error::kNone;
    case kSoundInfoPreMixer: return input.InsertPreMixer(*FromWords<const SoundComponentLink*>(value));
    default: return hvml::ChangeInfo(input.Head(), id, selector, value);
  }
}

Error Mixer::ChangeRate(SoundRate rate) {
  // The rate converters keep their rate, and the clock could not count frames of no length.
  if (rate == 0) return Error::kBadParameter;
  if (rate == format_.sampleRate) return Error::kNone;
  format_.sampleRate = output_.sampleRate = rate;
  disturbed_ = true;
  // Frames of another length.
  mark_.reset();
  lastStart_.reset();
  for (MixerSource& input : sources_) {
    hvml::ChangeInfo(input.Head(), input.Id(), kSoundInfoSampleRate, rate);
    input.ForgetBlock();
  }
  return Error::kNone;
}

Error Mixer::OpenClock(MixerSource& input) {
  if (!clocksAllowed_) return Error::kNoSuchHandler;
  if (input.clock == ComponentId::kNone)
    input.clock = OpenFirstWorkingComponentOrZero(kClockComponentType, kSoundClock);
  if (input.clock == ComponentId::kNone) return Error::kCannotOpenHandler;
  clock_.Use(input.clock, format_.sampleRate);
  return Error::kNone;
}

void Mixer::CloseClock(MixerSource& input) {
  const ComponentInstance closing = std::exchange(input.clock, ComponentId::kNone);
  if (closing == ComponentId::kNone) return;
  const auto heir = std::ranges::find_if(sources_, [](const auto& other) { return other.clock != ComponentId::kNone; });
  clock_.Use(heir == sources_.end() ? ComponentId::kNone : heir->clock, format_.sampleRate);
  CloseInstance(closing);
}

namespace {

constexpr ComponentRow<Mixer> kRows[] = {
    Serves<ComponentOpen, &Mixer::Open>,
    Serves<ComponentClose, CloseStorage<Mixer>>,
    Answers<ComponentVersion, 0x20004>,
    Serves<AttachSource, &Mixer::AttachSource>,
    Serves<QuerySource, &Mixer::QuerySource>,
    Serves<PullSourceData, &Mixer::PullSourceData>,
    Serves<NegotiateOutputFormat, &Mixer::NegotiateOutputFormat>,
    Serves<AddMixerSource, &Mixer::AddMixerSource>,
    Serves<RemoveMixerSource, &Mixer::RemoveMixerSource>,
    Serves<QueryInfo, &Mixer::QueryInfo>,
    Serves<ChangeInfo, &Mixer::ChangeInfo>,
    Serves<StartSources, &Mixer::StartSources>,
    Serves<StopSources, &Mixer::StopSources>,
    Serves<PauseSources, &Mixer::PauseSources>,
    Serves<QueueSourceBuffer, &Mixer::QueueSourceBuffer>,
};

}  // namespace

extern "C" int32_t MixerDispatch(const ComponentCallBlock* block, void* storage) {
  return DispatchOrForward<kRows>(block, storage);
}

}  // namespace hvml::sound
