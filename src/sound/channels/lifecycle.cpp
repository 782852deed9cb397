// Making and disposing of channels.
#include "core/low_memory/low_memory.h"
#include "sound/channels/channel.h"
#include "sound/channels/channels.h"
#include "sound/manager/manager.h"

namespace hvml::sound {
namespace {

constexpr uint8_t kModeWithoutChannels = 0;
constexpr uint8_t kModeWithChannels = 5;

std::vector<Channel*> gOpen;
/// Closed from inside a callback, when the mixer and the channel's own code were still at work further up the stack.
/// They are freed when a channel is next made or disposed of.
std::vector<Channel*> gRetired;

/// Mirrors the list in the records, and in the mode.
void PublishChannels() {
  for (size_t i = 0; i < gOpen.size(); ++i)
    gOpen[i]->record->next = i + 1 < gOpen.size() ? gOpen[i + 1]->record : nullptr;
  gLowMemory.soundChannelMode = gOpen.empty() ? kModeWithoutChannels : kModeWithChannels;
}

void Free(Channel* channel) {
  if (channel->source != SoundSourceId::kNone) channel->device.Send(RemoveMixerSource, channel->source);
  DisposeObject(channel);
}

void FreeRetired() {
  if (SoundLock::Nested()) return;
  DeviceLink::AwaitCalls();
  for (Channel* channel : std::exchange(gRetired, {})) Free(channel);
}

/// Afterwards the channel runs no command and calls no routine of the host's.
void Retire(Channel& channel) {
  channel.CancelWait();
  channel.BecomeIdle();
  channel.record = nullptr;
  std::erase(gOpen, &channel);
  gRetired.push_back(&channel);
}

Error AdoptRecord(Channel& channel, SoundChannel* record, SoundCallback* callback) {
  if (!record) {
    channel.ownRecord.Reset(record = NewObject<SoundChannel>());
    if (!record) return Error::kOutOfMemory;
    record->queueCapacity = kSoundQueueCapacity;
  }
  if (FindChannel(record)) return Error::kSoundChannelBusy;
  if (record->queueCapacity < 1) return Error::kBadParameter;
  if (!channel.dataLimits.Resize(record->queueCapacity)) return Error::kOutOfMemory;

  record->privatePart = nullptr;
  record->callback = callback;
  record->wait = record->flags = 0;
  channel.record = record;
  Flush(channel);
  return Error::kNone;
}

}  // namespace

const std::vector<Channel*>& OpenChannels() { return gOpen; }

int16_t CountChannels() {
  SoundLock lock;
  return static_cast<int16_t>(gOpen.size());
}

Result<Channel*> FindChannel(const SoundChannel* record) {
  const auto found = std::ranges::find(gOpen, record, &Channel::record);
  if (found == gOpen.end()) return Error::kBadSoundChannel;
  return *found;
}

Result<SoundChannel*> CreateChannel(SoundChannel* record, uint16_t synthesizer, uint32_t initFlags,
                                    SoundCallback* callback) {
  Owned<Channel*, Free> owner(NewObject<Channel>());
  if (!owner) return Error::kOutOfMemory;
  Channel& channel = *owner.Get();
  TRY(AdoptRecord(channel, record, callback));

  Component device = Component::kNone;
  if (synthesizer == kSampledSoundOnDevice && initFlags != 0) {
    device = FromWords<Component>(std::exchange(initFlags, 0));
    synthesizer = kSampledSoundSynthesizer;
  }
  TRY(channel.device.Open(device, DeviceUse::kPlaying));
  TRY(channel.device.Send(AddMixerSource, &channel.source));

  if (synthesizer == kWaveTableSynthesizer) initFlags &= ~(kChannelSideMask | kChannelNoInterpolation);
  channel.TakeInitFlags(initFlags);
  channel.ResetBlock({}, nullptr, CompleteBuffer);
  TRY(SelectSynthesizer(channel, synthesizer));

  channel.record->privatePart = &channel;
  gOpen.insert(gOpen.begin(), owner.Take());
  PublishChannels();
  return channel.record;
}

Error SoundChannelCreate(SoundChannel** record, uint16_t synthesizer, uint32_t initFlags, SoundCallback* callback) {
  SoundLock lock;
  const uint8_t mode = gLowMemory.soundChannelMode;
  if (mode != kModeWithoutChannels && mode != kModeWithChannels) return Error::kSoundHardwareUnavailable;
  if (!record) return Error::kBadSoundChannel;
  TRY(Globals());
  *record = TRY(CreateChannel(*record, synthesizer, initFlags, callback));
  FreeRetired();
  return Error::kNone;
}

Error DisposeChannel(SoundChannel* record, bool quietNow) {
  if (!quietNow && !SoundLock::Nested()) {
    Submit(record, {kQuietCommand});
    TRY(WaitUntil(record, [](const Channel& channel) { return channel.QueueIsEmpty(); }));
  }
  // Lets a command finish that another thread is in the middle of.
  if (!SoundLock::Nested()) DeviceLink::AwaitCalls();

  Channel& channel = *TRY(FindChannel(record));
  Flush(channel);
  Quiet(channel);
  // Stopping may have called the host, and the host may have disposed of the channel.
  if (channel.IsOpen()) Retire(channel);
  PublishChannels();
  FreeRetired();
  return Error::kNone;
}

Error SoundChannelDispose(SoundChannel* record, bool quietNow) {
  SoundLock lock;
  return DisposeChannel(record, quietNow);
}

void AbandonChannels() {
  SoundLock lock;
  while (!gOpen.empty()) Retire(*gOpen.front());
  PublishChannels();
  // All fall silent before the first device waits for its buffers to play.
  for (Channel* channel : gRetired) channel->device.Send(StopSources, 1, &channel->source);
  FreeRetired();
}

}  // namespace hvml::sound
