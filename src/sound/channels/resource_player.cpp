// Playing a 'snd ' resource.
#include "hvml/resources.h"
#include "sound/channels/channel.h"
#include "sound/channels/channels.h"
#include "sound/formats/sound_resource.h"

namespace hvml::sound {
namespace {

// The owner itself is of no interest: the lookup is made for the error that it leaves behind.
bool BelongsToFile(Handle resource) {
  OwningResourceFileOfHandle(resource);
  return !Failed(LastResourceError());
}

/// The commands that a resource stands for.
struct Score {
  size_t Length() const { return resource.Format() == kResourceWithOneHeader ? 1 : resource.CommandCount(); }
  SoundCommand operator[](size_t index) const {
    return resource.Format() == kResourceWithOneHeader ? resource.ImpliedCommand() : resource.Command(index);
  }

  // A single header needs the sampled synthesizer. Otherwise the resource's own choice comes
  // first, then what the channel already has, and last the square wave.
  uint16_t SynthesizerOn(const Channel& channel) const {
    if (resource.Format() == kResourceWithOneHeader) return kSampledSoundSynthesizer;
    const bool hasOne = channel.synthesizer != kNoSynthesizer;
    return resource.Synthesizer().value_or(hasOne ? channel.synthesizer : uint16_t{kSquareWaveSynthesizer});
  }

  SoundResource resource;
};

Result<Score> ReadScore(Handle handle) {
  const Score score = {TRY(SoundResource::Read(BytesOf(handle)))};
  const int16_t format = score.resource.Format();
  if (format != kResourceWithSynthesizers && format != kResourceWithOneHeader) return Error::kBadSoundFormat;
  const bool trusted = !BelongsToFile(handle);
  // Every command is checked before the first is submitted, so a bad one late in the resource does
  // not leave the earlier ones playing.
  for (size_t index = 0; index < score.Length(); ++index) TRY(score.resource.Check(score[index], trusted));
  return score;
}

// The synthesizer comes first, so a busy channel that would have to change it fails with nothing
// queued. A failure further on leaves the commands before it submitted.
Error SubmitScore(SoundChannel* record, const Score& score) {
  Channel& channel = *TRY(FindChannel(record));
  TRY(SelectSynthesizer(channel, score.SynthesizerOn(channel)));
  for (size_t index = 0; index < score.Length(); ++index) {
    SoundCommand command = score[index];
    DataLimit limit = nullptr;
    // The parameter is an offset into the resource, and becomes the address of the data there. The
    // limit goes along so that the end of the data is known when the command is executed.
    if (command.command & kDataOffsetCommandFlag) {
      const ByteView data = score.resource.From(command.param2);
      command.command &= ~kDataOffsetCommandFlag;
      command.param2 = ToWords(data.data());
      limit = data.data() + data.size();
    }
    TRY(Submit(record, command, limit));
  }
  return Error::kNone;
}

void AwaitEnd(SoundChannel* record) {
  Submit(record, {kQuietCommand});
  // A caller that was already inside the sound lock gets no wait, and returns with the sound still
  // to finish.
  if (SoundLock::Nested()) return;
  static_cast<void>(WaitUntil(record, [](const Channel& channel) { return channel.QueueIsEmpty() && !channel.busy; }));
}

// The channel has no synthesizer at first, so a resource that names none gets the square wave. The
// outcome is kept, not returned at once, so that the channel is disposed of after a failure too.
Error PlayOnOwnChannel(const Score& score) {
  SoundChannel* record = nullptr;
  TRY(SoundChannelCreate(&record, kNoSynthesizer, 0, nullptr));
  SoundLock lock;
  const Error outcome = SubmitScore(record, score);
  DisposeChannel(record, /*quietNow=*/Failed(outcome));
  return outcome;
}

// Holds the lock for the lookup alone. The channel may close before the score is submitted, so
// SubmitScore looks it up again.
Error CheckOpen(const SoundChannel* record) {
  SoundLock lock;
  return FindChannel(record).error();
}

}  // namespace

Error PlaySoundResource(SoundChannel* record, Handle resource, bool asynchronous) {
  if (!resource || !resource.Data()) return Error::kBadSoundResource;
  if (record) TRY(CheckOpen(record));
  // The score and the commands made from it point into the resource, so it must not move while
  // they are read and submitted.
  const HandleLock inPlace(resource);
  const Score score = TRY(ReadScore(resource));
  if (!record) return PlayOnOwnChannel(score);

  SoundLock lock;
  TRY(SubmitScore(record, score));
  if (!asynchronous) AwaitEnd(record);
  return Error::kNone;
}

}  // namespace hvml::sound
