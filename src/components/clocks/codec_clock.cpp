// A clock whose time stands still until its owner sets it. The image compression manager counts frames with it.
#include <vector>

#include "components/clocks/clock_callback.h"
#include "core/handles.h"
#include "hvml/component_storage.h"
#include "hvml/component_table.h"
#include "media/time/callbacks.h"
#include "media/time/rescale.h"
#include "media/time/time_bases.h"
#include "media/time/time_lock.h"

namespace hvml::clocks {
namespace {

constexpr int32_t kVersion = 0x00010001;
constexpr TimeScale kScale = 15;

// NewClockCallback stored the record's own address in clockRecord, so this cast gives back the
// type that was put there.
ClockCallback& Own(TimeCallback either) { return *static_cast<ClockCallback*>(either->clockRecord); }

/// Only the very time counts: one that the clock has jumped over never comes.
bool IsAtTarget(const ClockCallback& callback) {
  if (!callback.armed || !callback.WaitsForTime()) return false;
  TimeRecord now;
  // Scale 0 reads the time in the base's own scale, which Arm also used for the target; the test
  // for equality needs both in one unit.
  media::ReadTimeBaseTime(callback.base, 0, &now);
  if (callback.kind == kCallbackAtTime) {
    // Either direction bit is enough, as the rate is not looked at here.
    return (callback.trigger & (kTriggerForwards | kTriggerBackwards)) && now.value == callback.target;
  }
  TimeRecord stop;
  // Asked for in the scale of `now`, so that the bare values can be compared.
  media::GetTimeBaseStopTime(callback.base, now.scale, &stop);
  return (callback.trigger & kTriggerAtStop) && now.value == stop.value;
}

Error Check(TimeCallback callback) {
  media::TimeLock lock;
  // Looking and firing happen under one lock, so the callback cannot change in between.
  if (IsAtTarget(Own(callback))) media::FireTimeCallback(callback);
  return Error::kNone;
}

TimeCallback NewCallback(TimeBase base, uint16_t type) { return NewClockCallback<ClockCallback>(base, type); }

Error DisposeCallback(TimeCallback callback) {
  media::TimeLock lock;
  DisposeObject(&Own(callback));
  return Error::kNone;
}

Error ArmCallback(TimeCallback callback, int32_t param1, int32_t param2, int32_t param3) {
  media::TimeChange change;
  Own(callback).Arm(param1, param2, param3);
  // A callback armed for the time at which the clock already stands is found due here; the next
  // setting may move past it.
  return Check(callback);
}

Error CancelCallback(TimeCallback callback) {
  media::TimeLock lock;
  return Own(callback).Disarm();
}

Error RateChanged(TimeCallback callback) {
  media::TimeLock lock;
  // A rate callback whose condition fails also goes to Check, which turns it away because it does
  // not wait for a time.
  if (!Own(callback).RateConditionHolds()) return Check(callback);
  media::FireTimeCallback(callback);
  return Error::kNone;
}

Error TimeChanged(TimeCallback callback) {
  media::TimeLock lock;
  // Any setting of the clock counts as a jump, however small the step.
  if (Own(callback).kind != kCallbackAtTimeJump) return Check(callback);
  media::FireTimeCallback(callback);
  return Error::kNone;
}

// The flags do not matter: a moved stop time may now be the very time at which the clock stands,
// and Check reads it afresh.
Error StartStopChanged(TimeCallback callback, bool, bool) { return Check(callback); }

class CodecClock : public ClockStorage {
 public:
  Error ReadTime(TimeRecord* time) const {
    media::TimeLock lock;
    time->value = now_;
    time->scale = kScale;
    return Error::kNone;
  }

  /// The callbacks that come due have run when this returns.
  Error SetTime(const TimeRecord* time) {
    if (!time) return Error::kBadParameter;
    media::TimeLock lock;
    // A copy is rescaled, so the caller's record stays as it was. A value of 600 at scale 600
    // becomes 15.
    TimeRecord scaled = *time;
    media::RescaleTimeValue(&scaled, kScale);
    // Set before any callback is told, because their checks read the base's time. Only the low 32
    // bits are kept.
    now_ = static_cast<uint32_t>(scaled.value);

    // A routine may arm, cancel or dispose of any callback, so each is looked up afresh before it is told.
    told_.clear();
    while (const TimeCallback callback = NextUntold()) {
      // Listed before the call, since a callback that does not fire stays marked and would
      // otherwise be found again without end. The routine may dispose of it, but the list's
      // addresses are only compared, never followed.
      told_.push_back(callback);
      TimeChanged(callback);
    }
    return Error::kNone;
  }

 private:
  // Starts from the first marked callback each time, because the one told last may be gone. Null,
  // once all that want time changes have been told, ends the loop in SetTime.
  TimeCallback NextUntold() const {
    TimeCallback callback = media::FirstMarkedTimeCallback(base);
    while (callback && (!(callback->wishes & kWantsTimeChanges) || std::ranges::count(told_, callback))) {
      callback = media::NextMarkedTimeCallback(callback);
    }
    return callback;
  }

  // In fifteenths of a second, so 30 is two seconds.
  uint32_t now_ = 0;
  std::vector<TimeCallback> told_;  ///< Of the latest time. Kept, so that counting a frame allocates nothing.
};

// The callback calls go to free functions, which find what they need through the callback's own
// record; reading and setting the time need the storage of the open clock.
constexpr ComponentRow<CodecClock> kRows[] = {
    Serves<ComponentOpen, OpenStorage<CodecClock>>,
    Serves<ComponentClose, CloseStorage<CodecClock>>,
    Answers<ComponentVersion, kVersion>,
    Serves<ClockReadTime, &CodecClock::ReadTime>,
    Serves<ClockNewCallback, NewCallback>,
    Serves<ClockDisposeCallback, DisposeCallback>,
    Serves<ClockArmCallback, ArmCallback>,
    Serves<ClockCancelCallback, CancelCallback>,
    Serves<ClockRateChanged, RateChanged>,
    Serves<ClockTimeChanged, TimeChanged>,
    Serves<ClockSetTimeBase, &CodecClock::SetTimeBase>,
    Serves<ClockStartStopChanged, StartStopChanged>,
    Serves<CodecClockSetTime, &CodecClock::SetTime>,
};

}  // namespace

extern "C" int32_t CodecClockComponentDispatch(const ComponentCallBlock* block, void* storage) {
  return ComponentTable<kRows>::Dispatch(block, storage);
}

}  // namespace hvml::clocks
