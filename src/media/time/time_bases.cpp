// The time, rate and bounds of a time base.
#include "media/time/time_bases.h"

#include "media/time/rescale.h"
#include "media/time/time_base_record.h"
#include "media/time/time_lock.h"
#include "support/fixed_point.h"

namespace hvml::media {
namespace {

/// False if the base has no master to read.
bool ReadMaster(TimeBaseRecord& base) {
  // Updating the master first carries the time down from the root, one base at a time. A slave
  // follows the master's time after looping or pinning, so it stands still while its master is
  // pinned. On failure the last reading and its scale remain.
  TimeRecord now = {};
  if (base.masterBase) {
    UpdateTimeBaseTime(*base.masterBase);
    now = {base.masterBase->currentTime, base.masterBase->scale};
  } else if (base.clock == ComponentId::kNone || Failed(ClockReadTime(base.clock, &now))) {
    return false;
  }
  base.masterTime = now.value;
  base.scale = now.scale;
  return true;
}

/// The master's time at the base's rate, rounded so that a rate and its opposite give opposite products. A bounce turns
/// the rate round and re-anchors the base on the time that it reflected: so the offset moves by the exact reflection,
/// and a base that bounces for ever stays within half a unit of the exact back and forth.
int64_t AtRate(int64_t masterTime, Fixed rate) {
  // INT32_MIN has no positive counterpart in 32 bits, so it cannot take the negated path.
  if (rate >= 0 || rate == INT32_MIN) return math::Mul64ByFixed(masterTime, rate);
  return WrappingSubtract<int64_t>(0, math::Mul64ByFixed(masterTime, -rate));
}

/// Makes the master's time as last read stand for `time`.
void Anchor(TimeBaseRecord& base, int64_t time) {
  base.holdUntil.reset();
  base.currentTime = time;
  // With the master at 1000, a rate of 2 and a time of 500, the offset is -1500; when the master
  // reaches 1100 the base reads 700. The rate and masterTime must therefore be up to date before
  // the call.
  base.offset = WrappingSubtract(time, AtRate(base.masterTime, base.rate));
}

struct WrappedTime {
  int64_t time;
  bool oddLap;  ///< It was an odd number of spans away.
};

/// Brings a time from outside [start, stop) into it. The distances may need all 64 bits.
WrappedTime Wrap(int64_t time, int64_t start, int64_t stop) {
  // Needs stop > start, or the span by which it divides would be 0. In [0, 10), 13 becomes 3 after
  // one lap, which is odd, and 25 becomes 5 after two. Below the start it counts back from stop -
  // 1, so -1 becomes 9, also on an odd lap.
  const auto distance = [](int64_t from, int64_t to) { return static_cast<uint64_t>(WrappingSubtract(to, from)); };
  const uint64_t span = distance(start, stop);
  if (time >= stop) {
    const uint64_t ahead = distance(start, time);
    return {WrappingAdd<int64_t>(start, ahead % span), ahead / span % 2 == 1};
  }
  const uint64_t behind = distance(time, stop - 1);
  return {WrappingSubtract<int64_t>(stop - 1, behind % span), behind / span % 2 == 1};
}

/// A bounce can leave the base exactly at its stop, from where it must not bounce again.
bool IsLeavingStop(TimeBaseRecord& base) {
  return (base.flags & kTimeBaseBounces) && base.currentTime == base.stopTime && GetTimeBaseEffectiveRate(&base) <= 0;
}

void Loop(TimeBaseRecord& base) {
  // An empty or reversed range has no span to wrap by, so the time rests at the start.
  if (base.stopTime <= base.startTime) {
    base.currentTime = base.startTime;
    return;
  }
  if ((base.currentTime >= base.startTime && base.currentTime < base.stopTime) || IsLeavingStop(base)) return;

  auto [time, oddLap] = Wrap(base.currentTime, base.startTime, base.stopTime);
  const bool bounces = oddLap && (base.flags & kTimeBaseBounces);
  if (bounces) {
    // Mirrors the wrapped time: in [0, 10), 13 wraps to 3 and is reflected to 7. Exactly 10 wraps
    // to 0 and comes back as 10, the case that IsLeavingStop lets through on the next update.
    time = WrappingSubtract(WrappingAdd(base.startTime, base.stopTime), time);
    base.rate = WrappingSubtract(0, base.rate);
  }
  // Anchored only after the rate has turned, because the offset depends on the new rate.
  Anchor(base, time);
  NotifyTimeJump(base);
  if (bounces && base.rate != 0) NotifyRateChange(base);
}

// Changes currentTime but not the offset, so the unpinned time runs on underneath and is worked
// out again at each update. A time equal to the stop already counts as pinned.
TimeBaseStatus Pin(TimeBaseRecord& base) {
  if (base.currentTime < base.startTime) {
    base.currentTime = base.startTime;
    return TimeBaseStatus::kPinnedAtStart;
  }
  if (base.currentTime < base.stopTime) return TimeBaseStatus::kRunning;
  base.currentTime = base.stopTime;
  return TimeBaseStatus::kPinnedAtStop;
}

/// Sets the time, which is in the base's scale.
void Jump(TimeBaseRecord& base, int64_t time) {
  if (base.flags & kTimeBaseTimeIsFixed) return;
  // Anchor relies on the master's last reading, so that is refreshed first. The update afterwards
  // applies the bounds to the new time before the callbacks hear of the jump.
  ReadMaster(base);
  Anchor(base, time);
  UpdateTimeBaseTime(base);
  NotifyTimeJump(base);
}

// Moves the time into this base's terms first, and only then into its scale.
int64_t InOwnTerms(TimeBaseRecord& base, TimeRecord time) {
  ConvertTimeAcrossBases(&time, &base);
  RescaleTimeValue(&time, base.scale);
  return time.value;
}

TimeValue Tell(TimeBase base, int64_t TimeBaseRecord::*field, TimeScale scale, TimeRecord* whole) {
  if (!base) return 0;
  TimeLock lock;
  if (scale == 0) scale = base->scale;
  const bool isBound = field == &TimeBaseRecord::startTime || field == &TimeBaseRecord::stopTime;
  const int64_t value = base->*field;
  const TimeRecord time = {
      isBound ? RescaleBound(value, base->scale, scale) : RescaleWideTime(value, base->scale, scale), scale, base};
  // The record gets the full 64 bits, while the return value is clamped: a stop of INT64_MAX is
  // returned as INT32_MAX.
  if (whole) *whole = time;
  return NarrowTime(time.value);
}

void SetBound(TimeBase base, int64_t TimeBaseRecord::*bound, const TimeRecord* time) {
  if (!base || !time) return;
  TimeChange change;
  const bool isStart = bound == &TimeBaseRecord::startTime;
  // An open bound is taken as it stands, since a conversion would turn it into an ordinary time.
  const int64_t limit = IsUnbounded(time->value) ? int64_t{time->value} : InOwnTerms(*base, *time);
  UpdateTimeBaseTime(*base);
  base->*bound = limit;
  // A bound that passes the current time takes it along: at 50, a new stop of 30 moves the base to
  // 30.
  if (isStart ? base->currentTime < limit : base->currentTime > limit) Jump(*base, limit);
  UpdateTimeBaseTime(*base);
  NotifyBoundsChange(*base, isStart, !isStart);
}

}  // namespace

// Stays at currentTime while there is no master to read or a hold is in force. Otherwise it
// derives the time from the master and then either loops or pins it; a looping base always reports
// kRunning.
TimeBaseStatus UpdateTimeBaseTime(TimeBaseRecord& base, TimeRecord* unpinned) {
  const bool driven = ReadMaster(base);
  const bool loops = base.flags & (kTimeBaseLoops | kTimeBaseBounces);
  if (driven && base.holdUntil && base.masterTime >= *base.holdUntil) base.holdUntil.reset();
  if (driven && !base.holdUntil) {
    base.currentTime = WrappingAdd(AtRate(base.masterTime, base.rate), base.offset);
    if (loops) Loop(base);
  }
  if (unpinned) *unpinned = {base.currentTime, base.scale, &base};
  return driven && !loops ? Pin(base) : TimeBaseStatus::kRunning;
}

TimeValue ReadTimeBaseTime(TimeBase base, TimeScale scale, TimeRecord* time) {
  if (!base) return 0;
  // Reading can loop the base and so notify callbacks, which is why it counts as a change.
  TimeChange change;
  UpdateTimeBaseTime(*base);
  return Tell(base, &TimeBaseRecord::currentTime, scale, time);
}

TimeValue GetTimeBaseStartTime(TimeBase base, TimeScale scale, TimeRecord* time) {
  return Tell(base, &TimeBaseRecord::startTime, scale, time);
}

TimeValue GetTimeBaseStopTime(TimeBase base, TimeScale scale, TimeRecord* time) {
  return Tell(base, &TimeBaseRecord::stopTime, scale, time);
}

TimeBaseStatus GetTimeBaseStatus(TimeBase base, TimeRecord* unpinned) {
  if (!base) return TimeBaseStatus::kRunning;
  TimeChange change;
  return UpdateTimeBaseTime(*base, unpinned);
}

void SetTimeBaseTime(TimeBase base, const TimeRecord* time) {
  if (!base || !time) return;
  TimeChange change;
  Jump(*base, InOwnTerms(*base, *time));
}

void SetTimeBaseValue(TimeBase base, TimeValue value, TimeScale scale) {
  if (!base) return;
  TimeChange change;
  // A base that is due to bounce does so first.
  UpdateTimeBaseTime(*base);
  Jump(*base, InOwnTerms(*base, {value, scale, base}));
}

void SetTimeBaseZero(TimeBase base, const TimeRecord* zero) {
  if (!base || !zero) return;
  TimeChange change;
  const TimeRecord ownZero = {0, base->scale, base};
  TimeRecord shift = *zero;
  SubtractTimeValues(&shift, &ownZero);
  if (shift.value == 0) return;

  UpdateTimeBaseTime(*base);
  // The time at `zero` becomes the new 0: with a zero of 100, a base at 250 goes to 150.
  Jump(*base, WrappingSubtract(base->currentTime, InOwnTerms(*base, shift)));
}

void SetTimeBaseStartTime(TimeBase base, const TimeRecord* time) { SetBound(base, &TimeBaseRecord::startTime, time); }
void SetTimeBaseStopTime(TimeBase base, const TimeRecord* time) { SetBound(base, &TimeBaseRecord::stopTime, time); }

Fixed GetTimeBaseRate(TimeBase base) { return base ? base->rate : 0; }

void SetTimeBaseRate(TimeBase base, Fixed rate) {
  TimeChange change;
  if (!base || base->rate == rate) return;
  static uint32_t startsFromRest = 0;
  // Numbers the starts from rest across all bases, so that DelayStartOfTimeBase can tell which
  // came last.
  if (base->rate == 0) base->setGoing = ++startsFromRest;
  // Settles the time at the old rate, then anchors it at the new one, so the time does not jump.
  // At master 1000 and time 1000, going from rate 1 to 2 makes the offset -1000.
  UpdateTimeBaseTime(*base);
  base->rate = rate;
  Anchor(*base, base->currentTime);
  NotifyRateChange(*base);
}

void DelayStartOfTimeBase(TimeBase base, const TimeRecord* delay) {
  if (!base || !delay || delay->value <= 0 || delay->scale <= 0) return;
  TimeChange change;
  // Delays whichever base of the chain was set going last, as that start set the rest in motion.
  for (TimeBase master = base->masterBase; master; master = master->masterBase) {
    if (master->setGoing > base->setGoing) base = master;
  }
  // Each start is delayed once at most. A base that never started has 0 in both fields and is left
  // alone too.
  if (base->heldFor == base->setGoing || !ReadMaster(*base)) return;
  base->heldFor = base->setGoing;
  UpdateTimeBaseTime(*base);
  const int64_t until = WrappingAdd(base->masterTime, RescaleWideTime(delay->value, delay->scale, base->scale));
  // Chosen so that the time carries on without a step when the hold ends: with the master at 5000,
  // a delay of 200, rate 1 and time 0, the offset is -5200, which gives 0 at 5200.
  base->offset = WrappingSubtract(base->currentTime, AtRate(until, base->rate));
  base->holdUntil = until;
  NotifyTimingChange(*base);
}

// Takes the nearest hold up the chain, measured from the last reading without asking the clock
// again.
int64_t TimeBaseHoldLeft(TimeBase base) {
  TimeLock lock;
  for (; base; base = base->masterBase) {
    if (base->holdUntil) return std::max<int64_t>(WrappingSubtract(*base->holdUntil, base->masterTime), 0);
  }
  return 0;
}

uint32_t TimeBaseJumps(TimeBase base) {
  TimeLock lock;
  return base ? base->jumps : 0;
}

void FireDueTimeCallbacks(TimeBase base) {
  if (!base) return;
  TimeChange change;
  while (base->masterBase) base = base->masterBase;
  // Told to the root, the change reaches the slaves below it as well.
  NotifyTimingChange(*base);
}

Fixed GetTimeBaseEffectiveRate(TimeBase base) {
  if (!base) return 0;
  TimeLock lock;
  // Multiplies the rates up to the root and then the clock's: a base at 2 under a master at one
  // half runs at 1. Pinning and holds play no part.
  Fixed rate = base->rate;
  for (TimeBase master = base->masterBase; master; master = master->masterBase) {
    rate = math::MultiplyFixed(rate, master->rate);
  }
  Fixed clockRate = kFixedOne;
  if (const TimeBaseRecord& root = base->Root(); root.clockHasRate) ClockReadRate(root.clock, &clockRate);
  return math::MultiplyFixed(rate, clockRate);
}

uint16_t GetTimeBaseFlags(TimeBase base) { return base ? base->flags : 0; }

void SetTimeBaseFlags(TimeBase base, uint16_t flags) {
  if (!base) return;
  TimeChange change;
  // Brings the time up to date under the old flags, so a loop or bounce already due still happens.
  UpdateTimeBaseTime(*base);
  base->flags = flags;
}

}  // namespace hvml::media
