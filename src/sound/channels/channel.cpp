// A channel's settings, its block and its wait timer.
#include "sound/channels/channel.h"

#include <mmsystem.h>

#include "media/time/callbacks.h"
#include "sound/channels/channels.h"

namespace hvml::sound {
namespace {

constexpr int32_t kMicrosecondsPerDurationUnit = 500;

void EndWait(TimeTask* task) {
  SoundLock lock;
  // While this thread waited for the lock, the channel may have gone, or given this wait up for another.
  const auto found = std::ranges::find(OpenChannels(), task, [](Channel* open) { return &open->waitTimer; });
  if (found == OpenChannels().end() || task->flags & kTimeTaskActive) return;
  Channel& channel = **found;
  if (!std::exchange(channel.waiting, false)) return;

  channel.busy = false;
  if (channel.waitReleasesNote) ReleaseNote(channel);
  RunQueue(channel);
}

/// A thread that asks how a sound goes whose start it holds would find it never going: it starts what it holds first,
/// all together still. Starts that nobody asks after stay held.
void StartIfHeldHere(const Channel& channel) {
  if (channel.startHeldBy == GetCurrentThreadId()) StartHeldBlocks();
}

}  // namespace

void Channel::TakeInitFlags(uint32_t newFlags) {
  initFlags = newFlags;
  quality = initFlags & kChannelNoInterpolation ? 0u : kSoundInterpolate;
}

Volume Channel::EffectiveVolume() const {
  const auto scale = [this](uint16_t side, uint32_t silencedBy) -> uint16_t {
    return (initFlags & kChannelSideMask) == silencedBy ? 0 : (amplitude * side + UINT8_MAX - 1) / UINT8_MAX;
  };
  return {scale(volume.left, kChannelRightOnly), scale(volume.right, kChannelLeftOnly)};
}

void Channel::ResetBlock(const SoundDataDescriptor& data, SoundBlockRoutine* refill, SoundBlockRoutine* completion) {
  block = {.recordSize = sizeof block,
           .data = data,
           .rateMultiplier = rateMultiplier,
           .refill = refill,
           .completion = completion,
           .reference = this};
  RefreshBlock();
}

void Channel::RefreshBlock() {
  const Volume effective = EffectiveVolume();
  block.leftVolume = static_cast<int16_t>(effective.left);
  block.rightVolume = static_cast<int16_t>(effective.right);
  block.quality = quality;
}

Error Channel::Play(bool afterSilence) {
  if (deferring) {
    deferred = true;
    return Error::kNone;
  }
  const uint32_t flags = afterSilence ? uint32_t{kQueueAfterSilence} : 0;
  // A thread that holds starts holds a block with a time of its own too: started alone, its sound would fill the device
  // before the others of its instant came.
  if (!media::StartsAreHeld() || !WatchHeldStarts()) return QueueBlock(flags);
  TRY(QueueBlock(flags | kQueueWithoutStarting));
  startHeldBy = GetCurrentThreadId();
  startHeldAt = timeGetTime();
  return Error::kNone;
}

Error Channel::QueueBlock(uint32_t flags) {
  deferred = false;
  startHeldBy = 0;
  const Error error = device.Send(QueueSourceBuffer, source, &block, flags);
  if (Failed(error)) BecomeIdle();
  return error;
}

void Channel::BecomeIdle() {
  busy = deferred = false;
  startHeldBy = 0;
  state = PlayState::kIdle;
}

void Channel::StartWait(uint16_t duration, bool releasesNote) {
  CancelWait();
  busy = waiting = true;
  waitReleasesNote = releasesNote;
  waitTimer.routine = EndWait;
  ScheduleTimeTask(&waitTimer, -duration * kMicrosecondsPerDurationUnit);
}

void Channel::CancelWait() {
  if (!std::exchange(waiting, false)) return;
  RemoveTimeTask(&waitTimer);
  busy = false;
}

Error GetSoundChannelStatus(SoundChannel* record, int16_t size, SoundChannelStatus* status) {
  SoundLock lock;
  const Channel& channel = *TRY(FindChannel(record));
  if (size != sizeof *status) return Error::kBadParameter;
  StartIfHeldHere(channel);
  *status = {.playing = channel.state != PlayState::kIdle, .paused = channel.paused, .initFlags = channel.initFlags};
  return Error::kNone;
}

Error GetChannelInfo(SoundChannel* record, FourCc selector, void* value) {
  SoundLock lock;
  const Channel& channel = *TRY(FindChannel(record));
  // Of the answers, only whether the device plays tells of the sound's start.
  if (selector == kSoundInfoHardwareBusy) StartIfHeldHere(channel);
  return channel.Query(selector, value);
}

Error SetChannelInfo(SoundChannel* record, FourCc selector, Word value) {
  SoundLock lock;
  return TRY(FindChannel(record))->Change(selector, value);
}

}  // namespace hvml::sound
