// The command queue, and what holds it back and sets it going again.
#include <windows.h>

#include <mmsystem.h>

#include "core/dispatch/api_lock.h"
#include "core/tasks/service_thread.h"
#include "sound/channels/channel.h"
#include "sound/channels/channels.h"
#include "sound/formats/sound_resource.h"
#include "storage/resources/resource_layer.h"

namespace hvml::sound {
namespace {

/// How many sounds can start on one frame.
constexpr size_t kMaxSynchronizedStarts = 10;

/// Callbacks of one instant return at once as a rule, and the sound that they start is held only while they run. One
/// that waits for its own sound in a way that the sound manager cannot see, such as for the channel's callback, would
/// wait for ever: so what a thread has held for this long is started anyway, all together still.
constexpr DWORD kLongestHoldMilliseconds = 250;

/// Not the timer's thread, which a callback that waits may be.
core::ServiceThread gHoldWatch;

/// A host's record may have more slots than the declaration.
SoundCommand& Slot(SoundChannel& record, uint16_t index) { return *(&record.queue[0] + index); }

uint16_t SlotAfter(const SoundChannel& record, uint16_t index) { return (index + 1) % record.queueCapacity; }

bool HasRoom(const Channel& channel) { return channel.record->head != channel.record->tail; }

/// A header that the host takes from a loaded 'snd ' resource is read as loading left it, as playing the resource
/// reads it, and its samples end with the resource. The resource files are looked at only under the API lock, which
/// they rely on: not by a callback on a service thread.
DataLimit LimitOf(const SoundCommand& command) {
  if (!TakesHeader(command.command) || !core::HoldsGlobalLock()) return nullptr;
  const ByteView resource = resources::LoadedResourceHolding(kSoundResourceType, FromWords<uint8_t*>(command.param2));
  return resource.empty() ? nullptr : resource.data() + resource.size();
}

/// Runs the queue, leaving in the channel the block that it would have played.
Error RunQueueDeferring(Channel& channel) {
  const ScopedValue deferring(channel.deferring, true);
  channel.deferred = false;
  return RunQueue(channel);
}

/// With one call for each device, so that they begin on one frame.
Error StartTogether(std::vector<Channel*> queued) {
  Error outcome = Error::kNone;
  while (!queued.empty()) {
    const DeviceLink& device = queued.front()->device;
    std::vector<SoundSourceId> sources;
    std::erase_if(queued, [&](const Channel* channel) {
      if (channel->device == device) sources.push_back(channel->source);
      return channel->device == device;
    });
    const Error started = device.Send(StartSources, static_cast<int16_t>(sources.size()), sources.data());
    if (Failed(started)) outcome = started;
  }
  return outcome;
}

/// Queues the deferred blocks unstarted, and then starts those of each device with one call.
Error StartDeferredTogether() {
  std::vector<Channel*> queued;
  for (Channel* channel : std::vector(OpenChannels())) {
    if (!channel->deferred) continue;
    if (queued.size() == kMaxSynchronizedStarts) {
      channel->QueueBlock(kQueueAfterSilence);
    } else if (!Failed(channel->QueueBlock(kQueueWithoutStarting))) {
      queued.push_back(channel);
    }
  }
  return StartTogether(queued);
}

void StartBlocksHeldBy(DWORD thread) {
  std::vector<Channel*> held;
  for (Channel* channel : OpenChannels()) {
    if (channel->IsOpen() && channel->startHeldBy == thread) {
      channel->startHeldBy = 0;
      held.push_back(channel);
    }
  }
  StartTogether(std::move(held));
}

/// Answers how long the next hold may still last.
DWORD StartBlocksHeldTooLong() {
  const DWORD now = timeGetTime();
  DWORD patience = INFINITE;
  std::vector<DWORD> overdue;
  for (const Channel* channel : OpenChannels()) {
    if (!channel->IsOpen() || !channel->startHeldBy) continue;
    const DWORD held = now - channel->startHeldAt;
    if (held >= kLongestHoldMilliseconds) {
      overdue.push_back(channel->startHeldBy);
    } else {
      patience = std::min(patience, kLongestHoldMilliseconds - held);
    }
  }
  for (const DWORD thread : overdue) StartBlocksHeldBy(thread);
  return patience;
}

void WatchHolds(core::ServiceThread& thread, void*) {
  for (DWORD patience = INFINITE; thread.Wait(patience);) {
    SoundLock lock;
    patience = StartBlocksHeldTooLong();
  }
}

}  // namespace

void StartHeldBlocks() {
  SoundLock lock;
  StartBlocksHeldBy(GetCurrentThreadId());
}

bool WatchHeldStarts() {
  if (Failed(gHoldWatch.Start(WatchHolds, THREAD_PRIORITY_ABOVE_NORMAL))) return false;
  gHoldWatch.Wake();
  return true;
}

void StopWatchingHeldStarts() { gHoldWatch.Stop(); }

bool HoldsStartOn(const DeviceLink& device) {
  SoundLock lock;
  return std::ranges::any_of(OpenChannels(), [&](const Channel* channel) {
    return channel->IsOpen() && channel->startHeldBy == GetCurrentThreadId() && channel->device == device;
  });
}

Error Append(Channel& channel, const SoundCommand& command, DataLimit limit) {
  if (!HasRoom(channel)) return Error::kSoundQueueFull;
  SoundChannel& record = *channel.record;
  if (channel.QueueIsEmpty()) record.head = record.tail;
  Slot(record, record.tail) = command;
  channel.dataLimits[record.tail] = limit;
  record.tail = SlotAfter(record, record.tail);
  return Error::kNone;
}

Error RunQueue(Channel& channel) {
  Error outcome = Error::kNone;
  while (channel.IsOpen() && !channel.IsBlocked() && !channel.QueueIsEmpty()) {
    SoundChannel& record = *channel.record;
    const uint16_t slot = record.head;
    const uint16_t next = SlotAfter(record, slot);
    record.head = next == record.tail ? kSoundQueueEmpty : next;
    outcome = Execute(channel, Slot(record, slot), channel.dataLimits[slot]);
  }
  return outcome;
}

void Flush(Channel& channel) {
  channel.record->head = kSoundQueueEmpty;
  channel.record->tail = 0;
}

Result<Channel*> WaitUntil(const SoundChannel* record, bool (*condition)(const Channel&)) {
  while (true) {
    Channel* channel = TRY(FindChannel(record));
    if (condition(*channel)) return channel;
    // A sound whose start this thread holds would never play.
    StartHeldBlocks();
    if (channel->IsHeld() && core::HoldsGlobalLock()) {
      // It takes a call from another of the host's threads to free the channel.
      SoundUnlock unlock;
      core::YieldGlobalLock();
    } else {
      Doze();
    }
  }
}

Error Submit(SoundChannel* record, const SoundCommand& command, DataLimit limit) {
  Channel& channel = *TRY(SoundLock::Nested() ? FindChannel(record) : WaitUntil(record, HasRoom));
  TRY(Append(channel, command, limit));
  return RunQueue(channel);
}

Error Synchronize(Channel& channel, Rendezvous rendezvous) {
  channel.rendezvous = rendezvous;
  std::vector<Channel*> released;
  for (Channel* other : OpenChannels()) {
    if (!other->rendezvous || other->rendezvous->identifier != rendezvous.identifier) continue;
    if (other->rendezvous->outstanding-- != 1) continue;
    other->rendezvous.reset();
    released.push_back(other);
  }
  if (released.empty()) return Error::kNone;
  for (Channel* other : released) RunQueueDeferring(*other);
  return StartDeferredTogether();
}

Flag CompleteBuffer(SoundParameterBlock** block) {
  SoundLock lock;
  Channel& channel = Channel::Of(*block);
  channel.BecomeIdle();
  const ScopedValue completing(channel.completing, true);
  const Error outcome = RunQueueDeferring(channel);
  *block = &channel.block;
  return std::exchange(channel.deferred, false) && !Failed(outcome);
}

Error QueueSoundCommand(SoundChannel* record, const SoundCommand* command, bool noWait) {
  const DataLimit limit = LimitOf(*command);
  SoundLock lock;
  if (noWait && !HasRoom(*TRY(FindChannel(record)))) return Error::kSoundQueueFull;
  return Submit(record, *command, limit);
}

Error RunSoundCommandNow(SoundChannel* record, const SoundCommand* command) {
  const DataLimit limit = LimitOf(*command);
  SoundLock lock;
  return Execute(*TRY(FindChannel(record)), *command, limit);
}

Error ChannelCommand84(SoundChannel* record, SoundDoubleBufferHeader* header) {
  SoundLock lock;
  return Submit(record, {kDoubleBufferCommand, 0, ToWords(header)});
}

}  // namespace hvml::sound
