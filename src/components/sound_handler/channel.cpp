/*
 * Opens, sets up and disposes of a handler's one sound channel, and keeps track of the clock that
 * runs on it. OpenChannel makes the channel and then sends it the levels held in the handler;
 * TakeChannel detaches it together with the state that depended on it. GiveUpChannel and
 * CloseChannel first ask BaseOnChannelClock whether the movie's time comes from the channel's
 * clock, which goes when the channel does. Commands pass through Command, which can be called
 * without a channel.
 */
#include "components/sound_handler/channel.h"

#include "components/sound_handler/levels.h"
#include "components/sound_handler/player.h"
#include "components/sound_handler/sample_table.h"
#include "components/sound_handler/schedule.h"
#include "hvml/movie_playback.h"
#include "hvml/movie_sound.h"
#include "support/atoms.h"

namespace hvml::sound_handler {
namespace {

constexpr uint32_t kManagerWithOutputs = 0x03000000;
constexpr int16_t kLoadLimit = 75;
constexpr FourCc kDecoderFlagsAtom = "flap"_cc;

bool OutputIsOverloaded(const Handler& sound) {
  if (sound.abilities.sixteenBit) return false;
  SoundCommand query = {kTotalLoadQuery, 0, ChannelFlags(sound)};
  AnswerSoundControlQuery(kSampledSoundSynthesizer, &query);
  return query.param1 >= kLoadLimit;
}

Result<SoundChannel*> NewChannel(Handler& sound) {
  if (OutputIsOverloaded(sound)) return Error::kSoundHardwareUnavailable;
  // Frees the record on the error returns below; Take passes it on once the channel exists.
  OwnedObject<SoundChannel> record(NewObject<SoundChannel>());
  SoundChannel* channel = record.Get();
  if (!channel) return Error::kOutOfMemory;
  channel->queueCapacity = 1;

  const bool onDevice = sound.abilities.sixteenBit && sound.output != ComponentId::kNone;
  TRY(NewSoundChannelWithRetry.KeepingError(&channel, onDevice ? kSampledSoundOnDevice : kSampledSoundSynthesizer,
                                            onDevice ? ToWords(sound.output) : ChannelFlags(sound), RunHasPlayed));
  channel->user = ToWords(&sound);
  return record.Take();
}

void DisposeChannel(SoundChannel* channel) {
  if (!channel) return;
  SoundChannelDispose(channel, true);
  // The record was allocated by NewChannel, not by the sound manager, so it is freed separately.
  DisposeObject(channel);
}

ComponentInstance ClockOfChannel(const Handler& sound) {
  ComponentInstance clock = ComponentId::kNone;
  return Failed(Command(sound, kGetClockComponentCommand, 0, ToWords(&clock))) ? ComponentId::kNone : clock;
}

/// A clock that the channel came with is someone else's.
void StartClock(Handler& sound) {
  // sound.clock stays kNone in this case, so it names just a clock that was started here.
  if (ClockOfChannel(sound) != ComponentId::kNone) return;
  if (!Failed(Command(sound, kClockComponentCommand, true))) sound.clock = ClockOfChannel(sound);
}

/// The movie's time base, or the master of it, that runs on the channel's clock.
TimeBase BaseOnChannelClock(const Handler& sound) {
  if (sound.managerVersion < kManagerWithClocks) return nullptr;
  // Climbs from base to master base until one has a clock. That clock decides: if it is another
  // than the channel's, the bases above are not searched.
  for (TimeBase base = sound.timeBase; base; base = GetTimeBaseMasterBase.KeepingError(base)) {
    const ComponentInstance clock = GetTimeBaseMasterClock.KeepingError(base);
    if (clock != ComponentId::kNone) return clock == ClockOfChannel(sound) ? base : nullptr;
  }
  return nullptr;
}

// Hands the channel to the caller, who must dispose of it. The clock and the localizer link
// belonged to that channel and are reset with it.
SoundChannel* TakeChannel(Handler& sound) {
  sound.clock = ComponentId::kNone;
  sound.levels.localizerIsLinked = false;
  return std::exchange(sound.channel, nullptr);
}

void SendPacking(const Handler& sound, const SoundSampleDescription& description) {
  const CompressionInfo packing = {.recordSize = sizeof packing,
                                   .format = description.header.format,
                                   .compressionId = kCompressionByFormat,
                                   .samplesPerPacket = static_cast<uint16_t>(description.samplesPerPacket),
                                   .bytesPerPacket = static_cast<uint16_t>(description.bytesPerPacket),
                                   .bytesPerFrame = static_cast<uint16_t>(description.bytesPerFrame),
                                   .bytesPerSample = static_cast<uint16_t>(description.bytesPerSample)};
  SetChannelInfo(sound.channel, kSoundInfoCompression, ToWords(&packing));
}

}  // namespace

Error OpenChannel(Handler& sound) {
  if (sound.channel) return Error::kNone;
  const Result<SoundChannel*> channel = NewChannel(sound);
  // A failed attempt is noted in the shared state and in lastResult before TRY returns the error.
  sound.shared->channelWanted = !channel;
  sound.lastResult = channel.error();
  sound.channel = TRY(channel);

  // A new channel knows nothing of the handler's settings, so they are sent before anything plays.
  if (sound.levels.localization) SendLocalization(sound);
  SendVolume(sound);
  SendBalance(sound);
  StartClock(sound);
  return Error::kNone;
}

void GiveUpChannel(Handler& sound) {
  StopPlaying(sound);
  // Without a channel, channelWanted is left alone, so a failed OpenChannel stays on record.
  if (!sound.channel || BaseOnChannelClock(sound)) return;
  DisposeChannel(TakeChannel(sound));
  sound.shared->channelWanted = false;
}

void CloseChannel(Handler& sound) {
  if (const TimeBase base = sound.channel ? BaseOnChannelClock(sound) : nullptr) {
    SetTimeBaseMasterClock.KeepingError(base, ComponentId::kNone, nullptr);
  }
  // With no time base, BaseOnChannelClock finds nothing, so GiveUpChannel does dispose of the
  // channel. This must follow the search above, which needs the time base.
  sound.timeBase = nullptr;
  GiveUpChannel(sound);
}

Error Command(const Handler& sound, SoundCommandNumber number, int16_t param1, Word param2) {
  const SoundCommand command = {number, param1, param2};
  return sound.channel ? RunSoundCommandNow(sound.channel, &command) : Error::kBadSoundChannel;
}

uint32_t ChannelFlags(const Handler& sound) { return sound.Has(kPlayHintInterpolates) ? 0u : kChannelNoInterpolation; }

void SendCompressionInfo(const Handler& sound, int32_t descriptionIndex) {
  const Result<Handle> handle = DescriptionHandle(sound, descriptionIndex);
  if (!handle || sound.managerVersion < kManagerWithClocks) return;
  // The extensions and the atoms are views into the handle's block, which must not move while they
  // are in use.
  const HandleLock lock(*handle);
  const std::optional<ByteView> extensions = ExtensionsOf(BytesOf(*handle));
  if (!extensions) return;

  const SoundSampleDescription description = *ReadDescription(BytesOf(*handle));
  if (description.samplesPerPacket != 0) SendPacking(sound, description);
  ByteReader atoms(*extensions);
  while (const std::optional<Atom> atom = NextAtom(atoms)) {
    const uint8_t* body = atom->body.data();
    // This type is passed with its atom header, which lies just before the body; the other one
    // gets the body alone.
    if (atom->type == kSoundInfoFormatAtoms)
      SetChannelInfo(sound.channel, atom->type, ToWords(body - kAtomHeaderBytes));
    if (atom->type == kDecoderFlagsAtom) SetChannelInfo(sound.channel, atom->type, ToWords(body));
  }
}

Error GetSoundClock(Handler& sound, ComponentInstance* clock) {
  // Set first, so that the caller has a defined answer on the early return and on an error.
  Deliver(clock, ComponentId::kNone);
  if (sound.managerVersion < kManagerWithClocks) return Error::kNone;
  TRY(OpenChannel(sound));
  Deliver(clock, sound.clock);
  return Error::kNone;
}

Error GetSoundOutput(const Handler& sound, Component* output) {
  Deliver(output, sound.output);
  return Error::kNone;
}

Error SetSoundOutput(Handler& sound, Component output) {
  if (sound.managerVersion < kManagerWithOutputs || output == sound.output) return Error::kNone;
  StopPlaying(sound);
  // The old clock must last until the movie has another.
  SoundChannel* old = TakeChannel(sound);
  // Set while the handler has no channel, so that one opened while the movie chooses its clock is
  // already made for the new output. OpenChannel below then does nothing.
  sound.output = output;
  if (sound.movie) ChooseMovieMasterClock.KeepingError(sound.movie, 0);
  OpenChannel(sound);
  DisposeChannel(old);
  return Error::kNone;
}

}  // namespace hvml::sound_handler
