// The private part of a sound channel. All of it is under the sound lock.
#pragma once

#include <windows.h>

#include <vector>

#include "hvml/tasks.h"
#include "sound/channels/waves.h"
#include "sound/manager/device_link.h"
#include "sound/mixer/mixing.h"
#include "support/buffer.h"

namespace hvml::sound {

enum class PlayState {
  kIdle,
  kBuffer,
  kNoteHeld,
  kNoteReleased,
  kNoteTail,
  kDoubleBufferWaiting,
  kDoubleBufferPlaying,
};

/// The sound of the last header that the channel was given, which is what its notes play.
struct Instrument {
  SoundDataDescriptor data;
  CompressionInfo packing;
  int32_t loopStart;
  int32_t loopEnd;  ///< 0 without a loop.
  uint8_t baseNote;
};

/// What a channel is held back for by kSyncCommand.
struct Rendezvous {
  Word identifier;
  int16_t outstanding;
};

/// The end of the resource that a command came from, at which its samples are cut off; null for a host's own command.
using DataLimit = const uint8_t*;

inline constexpr size_t kChannelBufferBytes = 1024;

struct Channel : Pinned {
  static Channel& Of(const SoundParameterBlock* block) { return *static_cast<Channel*>(block->reference); }

  bool IsOpen() const { return record != nullptr; }
  bool IsBlocked() const { return busy || IsHeld(); }
  /// Only another command can free such a channel.
  bool IsHeld() const { return paused || rendezvous; }
  bool QueueIsEmpty() const { return record->head == kSoundQueueEmpty; }
  /// Whether the channel's sound has stopped, so that what it plays next comes after silence. A completion routine
  /// finds the channel idle, but what it plays follows straight on from the sound that has just ended.
  bool HasRunDry() const { return state == PlayState::kIdle && !completing; }

  Error Query(FourCc selector, void* value) const { return device.Send(QueryInfo, source, selector, value); }
  Error Change(FourCc selector, Word value) const { return device.Send(ChangeInfo, source, selector, value); }

  void TakeInitFlags(uint32_t flags);
  Volume EffectiveVolume() const;

  /// Makes the block new, with the channel's settings.
  void ResetBlock(const SoundDataDescriptor& data, SoundBlockRoutine* refill, SoundBlockRoutine* completion);
  /// Brings the block's volume and quality up to date.
  void RefreshBlock();
  /// Hands the block to the device, or keeps it for whoever is deferring, who plays it straight on from the last. A
  /// failure leaves the channel idle. `afterSilence`: the channel was idle before the command that plays it.
  Error Play(bool afterSilence);
  Error QueueBlock(uint32_t flags);
  void BecomeIdle();

  /// Keeps the channel busy for so many half milliseconds.
  void StartWait(uint16_t duration, bool releasesNote = false);
  void CancelWait();

  SoundChannel* record = nullptr;  ///< Null once the channel is closed.
  OwnedObject<SoundChannel> ownRecord;
  Buffer<DataLimit> dataLimits;  ///< One for each slot of the queue.

  DeviceLink device;
  SoundSourceId source = SoundSourceId::kNone;
  SoundParameterBlock block = {};
  TimeRecord startTime = {};  ///< Of a scheduled block.

  PlayState state = PlayState::kIdle;
  bool busy = false;
  bool paused = false;
  std::optional<Rendezvous> rendezvous;
  /// While this is set, the block is not handed to the device but left for the caller, who is told by `deferred`.
  bool deferring = false;
  bool deferred = false;
  /// The thread that holds the start of the block, which waits in the device unstarted; 0 when none does.
  DWORD startHeldBy = 0;
  DWORD startHeldAt = 0;  ///< By the multimedia timer.
  /// While a completion routine runs the queue.
  bool completing = false;

  TimeTask waitTimer = {};
  bool waiting = false;
  bool waitReleasesNote = false;

  uint16_t synthesizer = kNoSynthesizer;
  uint32_t initFlags = 0;
  uint32_t quality = 0;
  SoundRate rateMultiplier = kFixedOne;
  uint8_t amplitude = UINT8_MAX;
  Volume volume;

  Instrument instrument = {};
  Oscillator oscillator;
  std::array<uint8_t, kChannelBufferBytes> synthesized = {};

  SoundDoubleBufferHeader doubleBuffers = {};
  CompressionInfo doubleBufferPacking = {};
  int currentBuffer = 0;
  alignas(int16_t) std::array<uint8_t, kChannelBufferBytes> silence = {};
};

/// The newest first. Whoever runs commands while walking this must walk a copy. A channel that is closed meanwhile
/// stays in memory.
const std::vector<Channel*>& OpenChannels();
Result<Channel*> FindChannel(const SoundChannel* record);
Result<SoundChannel*> CreateChannel(SoundChannel* record, uint16_t synthesizer, uint32_t initFlags,
                                    SoundCallback* callback);
Error DisposeChannel(SoundChannel* record, bool quietNow);

// The queue.

Error Append(Channel& channel, const SoundCommand& command, DataLimit limit = nullptr);
/// Appends, waiting for room, and runs the queue.
Error Submit(SoundChannel* record, const SoundCommand& command, DataLimit limit = nullptr);
Error RunQueue(Channel& channel);
void Flush(Channel& channel);
Error Synchronize(Channel& channel, Rendezvous rendezvous);
/// Has the blocks that a thread holds started once it has held them too long. False if they cannot be watched.
bool WatchHeldStarts();
/// The completion routine of a buffer: the channel goes on with its queue.
Flag CompleteBuffer(SoundParameterBlock** block);

/// Lets the other threads run until the condition holds, and answers the channel, unless it has gone meanwhile.
Result<Channel*> WaitUntil(const SoundChannel* record, bool (*condition)(const Channel&));

// The commands.

Error Execute(Channel& channel, SoundCommand command, DataLimit limit = nullptr);
Error Quiet(Channel& channel);

Error SelectSynthesizer(Channel& channel, uint16_t synthesizer);
Error StartNote(Channel& channel, const SoundCommand& command);
void ReleaseNote(Channel& channel);

Error InstallSample(Channel& channel, const SoundCommand& command, DataLimit limit);
Error PlayBuffer(Channel& channel, const SoundCommand& command, DataLimit limit);
Error PlayScheduledBuffer(Channel& channel, const SoundCommand& command, DataLimit limit);
Error PlayDoubleBuffers(Channel& channel, const SoundDoubleBufferHeader& header);

}  // namespace hvml::sound
