// The default clock. It tells the time of the multimedia timer, and gives each callback that waits for a time one timer
// task, which is planned anew whenever the time base changes.
//
// It shares the media layer's time lock, so that finding a callback due and firing it are one step: no callback can be
// cancelled, armed again or disposed of in between.
//
// Callbacks due at one instant fire together, so that their routines run as one batch and the sound that they start
// begins on one frame: those that a change of the base makes due fire before the change ends, together with those
// planned for the same moment, and a timer task fires every other callback whose time has come with its own.
#include <windows.h>

#include <mmsystem.h>
#include <vector>

#include "components/clocks/clock_callback.h"
#include "core/handles.h"
#include "core/tasks/tasks.h"
#include "hvml/component_storage.h"
#include "hvml/component_table.h"
#include "media/time/callbacks.h"
#include "media/time/rescale.h"
#include "media/time/time_bases.h"
#include "media/time/time_lock.h"
#include "support/time_units.h"

namespace hvml::clocks {
namespace {

constexpr int32_t kVersion = 0x00010008;
/// The timer orders its tasks by 32-bit differences, so a longer wait is made in several.
constexpr int32_t kLongestWaitMilliseconds = 1 << 30;

struct TimedCallback : ClockCallback {
  enum class Plan : uint8_t { kNone, kFireOnTimer, kLookAgainOnTimer, kFireOnDeferredTask };

  bool deferred = false;
  Plan plan = Plan::kNone;
  uint64_t dueAt = 0;  ///< In the timer's milliseconds.
  TimeTask timer = {};
  DeferredTask deferredTask = {};
};
using Plan = TimedCallback::Plan;

/// The callbacks that have a plan. A task that was withdrawn just as its thread took it up still runs, so its routine
/// trusts no address that is not here.
std::vector<TimedCallback*> gPlanned;

/// The timer's count, carried on past the 49 days after which it wraps.
uint64_t gMilliseconds = 0;

TimedCallback& Own(TimeCallback either) { return *static_cast<TimedCallback*>(either->clockRecord); }

TimedCallback* FindPlanned(auto matches) {
  const auto found = std::find_if(gPlanned.begin(), gPlanned.end(), matches);
  return found == gPlanned.end() ? nullptr : *found;
}

void Withdraw(TimedCallback& callback) {
  if (std::exchange(callback.plan, Plan::kNone) == Plan::kNone) return;
  core::RemoveTimeTask(&callback.timer);
  if (callback.deferred) core::UnqueueDeferredTask(&callback.deferredTask);
  std::erase(gPlanned, &callback);
}

uint64_t TimerMilliseconds() {
  gMilliseconds += timeGetTime() - static_cast<DWORD>(gMilliseconds);
  return gMilliseconds;
}

void Fire(TimedCallback& callback) {
  Withdraw(callback);
  media::FireTimeCallback(&callback);
}

/// The timer runs a task a little before its time, and so the others that are due by then go with it.
void FireAllDueBy(uint64_t milliseconds) {
  constexpr uint64_t kTimerEarliness = 3;
  const media::TimeChange together;
  const auto due = [&](const TimedCallback* each) {
    return each->plan == Plan::kFireOnTimer && !each->deferred && each->dueAt <= milliseconds + kTimerEarliness;
  };
  while (TimedCallback* callback = FindPlanned(due)) Fire(*callback);
}

/// A callback that is due already fires now when `firesIfDue`: within a change, it then runs with the others that the
/// change makes due.
void Schedule(TimedCallback& callback, bool firesIfDue = false) {
  // Reading the time may make the base loop, which changes its rate and comes back here; so it goes first.
  TimeRecord now;
  media::ReadTimeBaseTime(callback.base, 0, &now);
  Withdraw(callback);
  const Fixed rate = media::GetTimeBaseEffectiveRate(callback.base);
  const std::optional<int64_t> distance = callback.DistanceToTarget(now, rate);
  if (!distance) return;

  const int64_t wait =
      math::Mul64Ratio(*distance, rate > 0 ? kFixedOne : -kFixedOne, rate) + media::TimeBaseHoldLeft(callback.base);
  const int64_t milliseconds =
      media::RescaleWideTime(wait, now.scale, kMicrosecondsPerSecond) / kMicrosecondsPerMillisecond;
  if (firesIfDue && milliseconds <= 0 && !callback.deferred) {
    media::FireTimeCallback(&callback);
    // Those planned a moment before, which read the time a little short of this instant, go with it.
    return FireAllDueBy(TimerMilliseconds());
  }
  callback.plan = milliseconds > kLongestWaitMilliseconds ? Plan::kLookAgainOnTimer : Plan::kFireOnTimer;
  callback.dueAt = TimerMilliseconds() + std::max<int64_t>(milliseconds, 0);
  gPlanned.push_back(&callback);
  core::ScheduleTimeTask(&callback.timer, std::min<int64_t>(milliseconds, kLongestWaitMilliseconds));
}

void TimerExpired(TimeTask* timer) {
  media::TimeLock lock;
  TimedCallback* callback = FindPlanned([=](TimedCallback* c) { return &c->timer == timer; });
  if (!callback || (timer->flags & kTimeTaskActive)) return;

  if (callback->plan == Plan::kLookAgainOnTimer) {
    media::TimeChange change;
    Schedule(*callback);
  } else if (callback->deferred) {
    callback->plan = Plan::kFireOnDeferredTask;
    core::QueueDeferredTask(&callback->deferredTask);
  } else {
    FireAllDueBy(std::max(callback->dueAt, TimerMilliseconds()));
  }
}

void DeferredTaskRuns(void* argument) {
  media::TimeLock lock;
  TimedCallback* callback = FindPlanned([=](TimedCallback* c) { return c == argument; });
  if (callback && callback->plan == Plan::kFireOnDeferredTask) Fire(*callback);
}

Error ReadTime(TimeRecord* time) {
  media::TimeLock lock;
  time->value = TimerMilliseconds() * kMicrosecondsPerMillisecond;
  time->scale = kMicrosecondsPerSecond;
  return Error::kNone;
}

TimeCallback NewCallback(TimeBase base, uint16_t type) {
  TimedCallback* callback = NewClockCallback<TimedCallback>(base, type);
  if (!callback) return nullptr;
  callback->deferred = (type & kCallbackClassMask) == kCallbackDeferred;
  callback->timer.routine = TimerExpired;
  callback->deferredTask = {.routine = DeferredTaskRuns, .argument = callback};
  return callback;
}

Error DisposeCallback(TimeCallback callback) {
  media::TimeLock lock;
  Withdraw(Own(callback));
  DisposeObject(&Own(callback));
  return Error::kNone;
}

Error CancelCallback(TimeCallback callback) {
  media::TimeLock lock;
  Withdraw(Own(callback));
  return Own(callback).Disarm();
}

Error Replan(TimeCallback callback, bool firesIfDue = false) {
  media::TimeChange change;
  if (Own(callback).WaitsForTime()) Schedule(Own(callback), firesIfDue);
  return Error::kNone;
}

Error ArmCallback(TimeCallback callback, int32_t param1, int32_t param2, int32_t param3) {
  media::TimeLock lock;
  Own(callback).Arm(param1, param2, param3);
  return Replan(callback);
}

Error RateChanged(TimeCallback callback) {
  media::TimeChange change;
  if (Own(callback).RateConditionHolds()) media::FireTimeCallback(callback);
  return Replan(callback, true);
}

Error TimeChanged(TimeCallback callback) {
  media::TimeChange change;
  if (Own(callback).kind == kCallbackAtTimeJump) media::FireTimeCallback(callback);
  return Replan(callback, true);
}

Error StartStopChanged(TimeCallback callback, bool, bool) { return Replan(callback, true); }

constexpr ComponentRow<ClockStorage> kRows[] = {
    Serves<ComponentOpen, OpenStorage<ClockStorage>>,
    Serves<ComponentClose, CloseStorage<ClockStorage>>,
    Answers<ComponentVersion, kVersion>,
    Serves<ClockReadTime, ReadTime>,
    Serves<ClockNewCallback, NewCallback>,
    Serves<ClockDisposeCallback, DisposeCallback>,
    Serves<ClockArmCallback, ArmCallback>,
    Serves<ClockCancelCallback, CancelCallback>,
    Serves<ClockRateChanged, RateChanged>,
    Serves<ClockTimeChanged, TimeChanged>,
    Serves<ClockSetTimeBase, &ClockStorage::SetTimeBase>,
    Serves<ClockStartStopChanged, StartStopChanged>,
};

}  // namespace

extern "C" int32_t MicroClockComponentDispatch(const ComponentCallBlock* block, void* storage) {
  return ComponentTable<kRows>::Dispatch(block, storage);
}

}  // namespace hvml::clocks
