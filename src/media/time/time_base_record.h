// What is behind a time base and a callback, for the code of this folder. All of it is guarded by the time lock.
#pragma once

#include <optional>
#include <vector>

#include "hvml/clocks.h"
#include "support/time_units.h"

namespace hvml {
namespace media {

inline constexpr TimeScale kMicrosecondScale = kMicrosecondsPerSecond;

struct TimeCallbackRecord : TimeCallbackHeader {
  enum class State : uint8_t {
    kIdle,
    kArmed,           ///< With its clock.
    kAwaitingClock,   ///< To be armed again as soon as its base has a clock.
    kFired,           ///< In the queue of those that wait for their turn.
    kFiredAndChosen,  ///< Still there, and part of the run in progress.
    kDisposing,
  };

  TimeBase base = nullptr;
  ComponentInstance clock = ComponentId::kNone;  ///< The one that made `clockRecord`.
  uint16_t type = 0;
  State state = State::kIdle;
  bool marked = false;

  TimeCallbackRoutine* routine = nullptr;
  Word refCon = 0;
  int32_t parameters[3] = {};

  uint16_t Kind() const { return type & ~kCallbackClassMask; }
  uint16_t Class() const { return type & kCallbackClassMask; }
};

}  // namespace media

struct TimeBaseRecord {
  // currentTime = masterTime * rate + offset, before the bounds are applied. All times are in `scale`.
  TimeScale scale = media::kMicrosecondScale;  ///< That of the clock at the root.
  Fixed rate = 0;
  int64_t masterTime = 0;  ///< As last read.
  int64_t offset = 0;
  int64_t currentTime = 0;
  int64_t startTime = INT64_MIN;
  int64_t stopTime = INT64_MAX;
  uint16_t flags = 0;
  /// How often it has been told that its time jumped: set, wrapped, or moved with a master's.
  uint32_t jumps = 0;
  /// Until the master reaches this time, the base stays at `currentTime`: a start that waits for its sound.
  std::optional<int64_t> holdUntil;
  /// Which start from rest, of any base, was its last; and that which it last waited for.
  uint32_t setGoing = 0;
  uint32_t heldFor = 0;

  // The master is a base, or a clock, or missing.
  TimeBase masterBase = nullptr;
  ComponentInstance clock = ComponentId::kNone;
  Component clockComponent = ComponentId::kNone;
  bool clockBorrowed = false;
  bool clockHasRate = false;

  std::vector<TimeBase> slaves;
  std::vector<media::TimeCallbackRecord*> callbacks;

  /// The base at the top of its chain of masters.
  const TimeBaseRecord& Root() const { return masterBase ? masterBase->Root() : *this; }
};

namespace media {

/// Reads the master and works out the base's current time, looping or pinning it.
TimeBaseStatus UpdateTimeBaseTime(TimeBaseRecord& base, TimeRecord* unpinned = nullptr);

// These tell the clock of a change on behalf of each marked callback that wishes it; the first three, of slaves as
// well.
void NotifyRateChange(TimeBaseRecord& base);
void NotifyTimeJump(TimeBaseRecord& base);
/// The base reaches its times later than it did, though neither its time nor its rate changed: those that wait for a
/// time are planned afresh, and no callback for a rate or a jump fires.
void NotifyTimingChange(TimeBaseRecord& base);
void NotifyBoundsChange(TimeBaseRecord& base, bool startChanged, bool stopChanged);

/// Takes the callbacks of a base and its slaves from their clock, before they lose it.
void DetachClockCallbacks(TimeBaseRecord& base);
/// Hands them to the new clock, and arms those again that were armed.
void AttachClockCallbacks(TimeBaseRecord& base);

}  // namespace media
}  // namespace hvml
