// Time bases, the times they tell, and routines that run when something happens to one.
//
// A time base follows a master, which is a clock or another base: time = the master's time * rate + offset, confined
// to a start and a stop time. Everything here may be called on the service threads too, and records no media error.
#pragma once

#include "hvml/call.h"

namespace hvml {

using TimeValue = int32_t;
using TimeScale = int32_t;  ///< Units per second.
using TimeBase = TimeBaseRecord*;

#pragma pack(push, 2)
struct TimeRecord {
  int64_t value;
  TimeScale scale;  ///< 0 stands for the scale of `base`.
  TimeBase base;    ///< Null for a duration, or a time that belongs to no base.
};
#pragma pack(pop)
static_assert(OnTarget(sizeof(TimeRecord) == 16));

enum TimeBaseFlags : uint16_t {
  kTimeBaseLoops = 1,
  kTimeBaseBounces = 2,      ///< Loops by reversing its rate at either end.
  kTimeBaseTimeIsFixed = 4,  ///< Setting the time is ignored.
};

enum class TimeBaseStatus : int32_t { kRunning = 0, kPinnedAtStart = 1, kPinnedAtStop = 2 };

/// A stopped, unbounded base at time 0 on a microsecond clock of its own; null if the process is not registered.
inline constexpr Call<2, 165, TimeBase()> MakeTimeBase;
/// Disposes of its callbacks too. Its slaves stand still until they get another master.
inline constexpr Call<2, 182, void(TimeBase base)> DestroyTimeBase;

// The calls that read a time convert it to `scale` (0 for the base's own), store it whole in `time` if that is given,
// and answer it as a signed 32-bit value: INT32_MAX or INT32_MIN, by its sign, when it does not fit.

/// The base's current time; 0 for a null base, as for each read here.
inline constexpr Call<2, 166, TimeValue(TimeBase base, TimeScale scale, TimeRecord* time)> ReadTimeBaseTime;
/// The lower bound, at which running backwards pins or loops. INT64_MIN, in any scale, stands for none.
inline constexpr Call<2, 171, TimeValue(TimeBase base, TimeScale scale, TimeRecord* time)> GetTimeBaseStartTime;
/// The upper bound; INT64_MAX, in any scale, stands for none.
inline constexpr Call<2, 173, TimeValue(TimeBase base, TimeScale scale, TimeRecord* time)> GetTimeBaseStopTime;
/// `unpinned`, if given, gets the time that the base would tell without its bounds.
inline constexpr Call<2, 267, TimeBaseStatus(TimeBase base, TimeRecord* unpinned)> GetTimeBaseStatus;

/// Moves the base to a time, given in any scale or in the terms of another base; callbacks see a jump.
inline constexpr Call<2, 167, void(TimeBase base, const TimeRecord* time)> SetTimeBaseTime;
/// The same for a value in `scale` of the base itself.
inline constexpr Call<2, 168, void(TimeBase base, TimeValue value, TimeScale scale)> SetTimeBaseValue;
/// Shifts the base so that its time 0 falls at `zero`, a time of another base.
inline constexpr Call<2, 296, void(TimeBase base, const TimeRecord* zero)> SetTimeBaseZero;
/// A time outside the new bound is moved to it. INT64_MIN, in any scale, takes the bound away.
inline constexpr Call<2, 172, void(TimeBase base, const TimeRecord* time)> SetTimeBaseStartTime;
/// The same for the upper bound, which INT64_MAX takes away.
inline constexpr Call<2, 174, void(TimeBase base, const TimeRecord* time)> SetTimeBaseStopTime;

/// The base's own rate, 1.0 as kFixedOne; 0 for a null base.
inline constexpr Call<2, 169, Fixed(TimeBase base)> GetTimeBaseRate;
/// The time keeps going from where it is at the new rate; callbacks on the rate are told.
inline constexpr Call<2, 170, void(TimeBase base, Fixed rate)> SetTimeBaseRate;
/// The product of the rates of the base, its masters and their clock.
inline constexpr Call<2, 292, Fixed(TimeBase base)> GetTimeBaseEffectiveRate;

/// TimeBaseFlags; 0 for a null base.
inline constexpr Call<2, 177, uint16_t(TimeBase base)> GetTimeBaseFlags;
/// Replaces the TimeBaseFlags, from the present time on.
inline constexpr Call<2, 178, void(TimeBase base, uint16_t flags)> SetTimeBaseFlags;

// A base keeps its time when it gets another master. Only one whose time is fixed starts anew, with its time 0 at the
// master's time `slaveZero` (or 0).

/// The base that drives this one, or null.
inline constexpr Call<2, 175, TimeBase(TimeBase base)> GetTimeBaseMasterBase;
/// The clock that drives the base; kNone for a null base.
inline constexpr Call<2, 176, ComponentInstance(TimeBase base)> GetTimeBaseMasterClock;
/// `clock` is a component to open, an instance that stays the caller's, or kNone for the default clock.
inline constexpr Call<2, 179, Error(TimeBase base, ComponentId clock, const TimeRecord* slaveZero)>
    SetTimeBaseMasterClock;
/// Does nothing if that would close a circle, or if `master` heads a chain of more than ten bases.
inline constexpr Call<2, 180, void(TimeBase base, TimeBase master, const TimeRecord* slaveZero)> SetTimeBaseMasterBase;

// Arithmetic.

/// Truncates towards zero, except that on the way to a finer scale a remainder takes the later unit: -1.67 becomes -1
/// and 1.67 becomes 2. A scale of 0 is that of the time's base.
inline constexpr Call<2, 183, void(TimeRecord* time, TimeScale scale)> RescaleTimeValue;
/// Finds the time that `target` tells at the same moment. Between bases on one kind of clock this goes through the
/// masters that they share, with the rate and offset of every base on the way, so also between two slaves of one
/// master.
inline constexpr Call<2, 181, void(TimeRecord* time, TimeBase target)> ConvertTimeAcrossBases;
/// Takes the offset of its base out of a time, which then has no base.
inline constexpr Call<2, 694, void(TimeRecord* time)> MakeTimeRecordAbsolute;
/// Adds `addend`, brought to the scale of `sum`; the sum wraps.
inline constexpr Call<2, 268, void(TimeRecord* sum, const TimeRecord* addend)> AddTimeValues;
/// The difference of two times that both have a base has none.
inline constexpr Call<2, 269, void(TimeRecord* difference, const TimeRecord* subtrahend)> SubtractTimeValues;

// Callbacks.

struct TimeCallbackHeader;
using TimeCallback = TimeCallbackHeader*;
using TimeCallbackRoutine = void(TimeCallback callback, Word refCon);

/// A callback's type is a kind, which gives the parameters of ScheduleTimeCallback their meaning, and a class.
enum TimeCallbackType : uint16_t {
  kCallbackAtTime = 1,      ///< TimeTrigger bits, a time, its scale.
  kCallbackAtRate = 2,      ///< A RateTrigger, the rate to compare with.
  kCallbackAtTimeJump = 3,  ///< No parameters.
  kCallbackAtExtremes = 4,  ///< ExtremesTrigger bits.

  kCallbackNormal = 0,          ///< Runs in the movie task.
  kCallbackInterrupt = 0x8000,  ///< Runs at once: on the clock's thread, or on the one that changed the base.
  kCallbackDeferred = 0xC000,   ///< Runs on the deferred-task thread.
  kCallbackClassMask = 0xC000,
};

enum TimeTrigger : uint16_t { kTriggerForwards = 1, kTriggerBackwards = 2 };
enum ExtremesTrigger : uint16_t { kTriggerAtStart = 1, kTriggerAtStop = 2 };

/// The bits combine: "at most" is kTriggerRateBelow | kTriggerRateEqual. All three mean "not equal".
enum RateTrigger : uint16_t {
  kTriggerRateChange = 0,
  kTriggerRateBelow = 0x04,
  kTriggerRateAbove = 0x08,
  kTriggerRateEqual = 0x10,
  kTriggerRateNotEqual = 0x1C,
};

/// Null when no clock drives the base, or its clock does not know the type.
inline constexpr Call<2, 235, TimeCallback(TimeBase base, uint16_t type)> MakeTimeCallback;
/// If the routine is running on another thread, waits for it to return; so hold nothing that the routine needs.
inline constexpr Call<2, 236, void(TimeCallback callback)> DisposeTimeCallback;
/// The type that the callback was made with; 0 for a null one.
inline constexpr Call<2, 237, uint16_t(TimeCallback callback)> GetTimeCallbackType;
/// The base that the callback watches; null for a null one.
inline constexpr Call<2, 238, TimeBase(TimeCallback callback)> GetTimeCallbackTimeBase;

/// Arms the callback to run `routine` once; the routine may arm it again. kBadParameter if it is armed already.
inline constexpr Call<2, 184,
                      Error(TimeCallback callback, TimeCallbackRoutine* routine, Word refCon, int32_t param1,
                            int32_t param2, int32_t param3)>
    ScheduleTimeCallback;
/// Disarms the callback, even if it is due and waits for its turn. Does not wait for a routine that has begun.
inline constexpr Call<2, 185, void(TimeCallback callback)> CancelTimeCallback;

struct MediaProcessRecord;
enum class CallbackRun : int16_t { kNormal = 0, kInterrupt = 1, kDeferred = 2 };

/// Runs the waiting callbacks of one class. A normal run starts with the one-shot tasks.
inline constexpr Call<2, 144, void(MediaProcessRecord* process, CallbackRun run)> RunDueTimeCallbacks;

/// Work for the next movie task. It stays the caller's.
struct MediaProcessTask {
  MediaProcessTask* link;
  void (*routine)(MediaProcessTask* task);
};

/// A task that is queued already runs only once. kMoviesNotStarted when the process is not registered.
inline constexpr Call<2, 515, Error(MediaProcessTask* task)> QueueMediaProcessTask;
/// Takes the task out of the queue if it is there. kBadParameter for a null task.
inline constexpr Call<2, 516, Error(MediaProcessTask* task)> DequeueMediaProcessTask;

}  // namespace hvml
