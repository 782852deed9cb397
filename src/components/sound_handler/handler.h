// The sound media handler plays a track through one channel of the sound manager.
//
// The schedule (schedule.h) walks the edits and chunks ahead of the movie's time and queues runs of frames, which lie
// in buffers of the chunk cache (chunk_buffers.h). The player (player.h) hands them to the channel (channel.h) one
// after another, without a copy. A media has one sample for each frame, and its time scale is the sample rate.
#pragma once

#include <array>
#include <atomic>

#include "components/common/ask_target.h"
#include "components/common/input_map.h"
#include "components/common/lent_chunks.h"
#include "components/outputs.h"
#include "components/sound_handler/samples.h"
#include "core/handles.h"
#include "hvml/sound.h"
#include "support/checked.h"
#include "support/fixed_point.h"

namespace hvml::sound_handler {

/// A track time as seen in the direction of play: backwards it is the distance from the end of the playback range.
/// So it always grows.
using PlayTime = int32_t;

inline constexpr int16_t kUnitVolumeScale = 256;
/// The play hint without which a channel converts rates the quick way.
inline constexpr uint32_t kPlayHintInterpolates = 0x80;
/// The first sound manager with sound clocks and channel information.
inline constexpr uint32_t kManagerWithClocks = 0x03210000;

/// Frames of one chunk that are to play over a stretch of time. A queued run holds one loan of its buffer.
struct Run {
  Handle buffer;
  PlayTime start;
  PlayTime end;
  Fixed editRate;
  int32_t firstFrame;  ///< In the order of playing.
  int32_t frameCount;
  bool afterWrap;  ///< It belongs to the next round of a loop.
};

/// What the host's thread shares with those of the output and the timer.
struct RunQueue {
  CriticalSection lock;  ///< Never held round a call of the sound manager.
  Buffer<Run> runs;
  Word playing = 0;        ///< The ticket under which the channel has the first run, or 0.
  Fixed playingSpeed = 0;  ///< That at which the first run was claimed, or to which it was changed since.
  Word lastTicket = 0;
  std::optional<PlayTime> armedAt;
  uint32_t armedJumps = 0;         ///< How often the movie's time had jumped by then.
  std::atomic<int> handOvers = 0;  ///< Runs that are on their way to the channel, outside the lock.
  /// The thread that is handing the first run to the channel, while the channel has it, or 0. A channel that refuses a
  /// run that is to call back when played calls back at once, on that thread.
  DWORD handingOverOn = 0;
};

/// How far the schedule has come within an edit.
struct EditCursor {
  int32_t start;  ///< Of the edit.
  int32_t limit;  ///< The track time at which it is left.
  int32_t mediaTime;
  Fixed rate;
  int32_t framesLeft;
  int32_t chunk;
  int32_t framesPassed;  ///< Of that chunk, in the order of playing.
};

struct Schedule {
  std::optional<EditCursor> cursor;
  PlayTime queuedEnd = 0;
  int32_t loopEnd = 0;    ///< How far the next round of a loop is queued; 0 when not at all.
  int32_t aheadTime = 0;  ///< How much track time to keep queued at rate 1.
  int32_t amount = 0;     ///< The same at the present rate.
  bool aheadTimeIsStale = false;
};

enum class Preload : uint8_t { kNone, kWithProgress, kWithoutProgress };

struct DroppedStart {
  Fixed rate;
  std::optional<int32_t> seenAt;  ///< The track time at which a service has found the movie since the move.
};

/// Passed on as it is to a component that places the sound in space.
using Localization = std::array<float, 49>;

struct Levels {
  int16_t volume = 0;
  int16_t volumeScale = kUnitVolumeScale;
  int16_t balance = 0;
  std::optional<int16_t> balanceInput;
  std::optional<Localization> localization;
  bool localizerIsLinked = false;
};

struct SharedByHandlers {
  /// Some handler could not open a channel, so the idle ones are to give theirs up.
  bool channelWanted;
};

struct Handler : DerivedStorage {
  SharedByHandlers* shared = nullptr;
  uint32_t managerVersion = 0;
  OutputAbilities abilities = {};

  Movie movie = nullptr;
  Track track = nullptr;
  Media media = nullptr;
  TimeBase timeBase = nullptr;
  TimeScale movieScale = 0;
  TimeScale mediaScale = 0;
  int32_t rangeStart = 0;  ///< Negative when the track plays nothing.
  int32_t rangeEnd = 0;

  std::atomic<Fixed> speed = 0;  ///< The magnitude of the movie's rate.
  /// The armed start is that of a movie prepared from rest, whose clock has not yet waited for the sound.
  std::atomic<bool> armedFromRest = false;
  bool forward = true;
  uint32_t hints = 0;
  Preload preload = Preload::kNone;
  bool prerolled = false;  ///< Since the last service.
  std::optional<int32_t> prerollStart;
  std::optional<int32_t> prerollEnd;  ///< Only while a preroll is under way.
  Fixed prerollRate = 0;              ///< Of the last preroll.
  /// The rate of the start last prepared while the movie was still.
  std::optional<Fixed> restingRate;
  /// A start prepared while the movie was still, which a move of its time has dropped.
  std::optional<DroppedStart> droppedStart;
  int32_t lastServiceTime = 0;
  Error lastResult = Error::kNone;
  /// Of the last run whose time has come since the movie's time was last moved: the error of its read if that failed,
  /// or none if it was read.
  Error readResult = Error::kNone;
  /// What the channel answered the last run that it refused since playback was last set. Runs are handed over on the
  /// channel's and the timer's threads too.
  std::atomic<Error> playResult = Error::kNone;

  Buffer<ComponentInstance> dataHandlers;  ///< By data reference.
  LentChunks lent;
  Schedule schedule;
  RunQueue queue;
  TimeCallback startCallback = nullptr;

  Component output = ComponentId::kNone;
  SoundChannel* channel = nullptr;
  ComponentInstance clock = ComponentId::kNone;  ///< The channel's.

  Levels levels;
  inputs::InputTypes inputTypes;
  uint32_t storedFlags = 0;
  int16_t storedReserve = 0;

  bool Has(uint32_t hint) const { return hints & hint; }
  bool Loops() const { return Has(kPlayHintLooping) && !Has(kPlayHintBouncing); }
  bool HasRange() const { return rangeStart >= 0; }
  Error Status() const {
    if (Failed(lastResult)) return lastResult;
    return Failed(playResult) ? playResult.load() : readResult;
  }

  /// Turns a track time into a PlayTime, or back.
  int32_t AlongPlay(int32_t time) const { return forward ? time : Saturate<int32_t>(int64_t{rangeEnd} - time); }
};

/// The speed that a handler keeps for a movie's rate: the rate's magnitude, whichever way the movie plays.
inline Fixed SpeedOf(Fixed rate) { return math::WithSign(math::Magnitude(rate), false); }

}  // namespace hvml::sound_handler
