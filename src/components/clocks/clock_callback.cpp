/*
 * Works out which changes of a time base a callback has to hear of, whether its condition holds,
 * and how far off its target is. Arming turns the caller's three parameters into a trigger with a
 * target or a threshold, and marks the callback. The two queries then weigh that state against the
 * base's rate or time, and find nothing while it is disarmed. Disarming takes the mark away, and
 * the storage's destructor walks the marked callbacks of its base to cancel them.
 */
#include "components/clocks/clock_callback.h"

#include "media/time/callbacks.h"
#include "media/time/time_bases.h"
#include "media/time/time_lock.h"
#include "support/checked.h"

namespace hvml::clocks {
namespace {

uint8_t WishesOf(uint16_t kind) {
  switch (kind) {
    case kCallbackAtTime: return kWantsRateChanges | kWantsTimeChanges;
    case kCallbackAtRate: return kWantsRateChanges;
    case kCallbackAtTimeJump: return kWantsTimeChanges;
    default: return kWantsRateChanges | kWantsTimeChanges | kWantsStartStopChanges;
  }
}

/// Negative if `to` comes first. An unbounded base's ends are further apart than 64 bits can say.
int64_t Span(int64_t from, int64_t to) {
  int64_t span;
  // Saturating keeps the sign right: from INT64_MIN to 5 overflows and gives INT64_MAX, still
  // "later".
  if (!__builtin_sub_overflow(to, from, &span)) return span;
  return to > from ? INT64_MAX : INT64_MIN;
}

}  // namespace

std::optional<uint16_t> ClockCallback::KindOf(uint16_t type) {
  // The class bits are cleared first, so a deferred callback has the same kind as any other.
  const uint16_t kind = type & ~kCallbackClassMask;
  return kind >= kCallbackAtTime && kind <= kCallbackAtExtremes ? std::optional(kind) : std::nullopt;
}

void ClockCallback::Arm(int32_t param1, int32_t param2, int32_t param3) {
  armed = true;
  trigger = static_cast<uint16_t>(param1);
  wishes = WishesOf(kind);
  if (kind == kCallbackAtRate) threshold = param2;
  if (kind == kCallbackAtTime) {
    TimeRecord time = {param2, param3, base};
    // Scale 0 means the base's own scale, so the target can be compared with times read from the
    // base in the same way.
    media::RescaleTimeValue(&time, 0);
    target = time.value;
  }
  media::MarkTimeCallback(this);
}

Error ClockCallback::Disarm() {
  armed = false;
  return media::UnmarkTimeCallback(this);
}

bool ClockCallback::RateConditionHolds() const {
  if (!armed || kind != kCallbackAtRate) return false;
  const uint16_t test = trigger & kTriggerRateNotEqual;
  const Fixed rate = media::GetTimeBaseRate(base);
  if (test == kTriggerRateChange) return true;
  // kTriggerRateNotEqual is also the mask of all the rate bits, the equal bit among them, so it
  // has to be ruled out here: at the threshold itself, below-or-equal holds and not-equal does
  // not.
  if (rate == threshold) return test != kTriggerRateNotEqual && (test & kTriggerRateEqual);
  return test & (rate < threshold ? kTriggerRateBelow : kTriggerRateAbove);
}

std::optional<int64_t> ClockCallback::DistanceToTarget(const TimeRecord& now, Fixed rate) const {
  if (!armed || rate == 0) return std::nullopt;
  const bool forwards = rate > 0;
  // Measured along the movement: at a negative rate, with the time at 100 and a target of 40, it
  // is 60.
  const auto distanceTo = [&](int64_t time) { return forwards ? Span(now.value, time) : Span(time, now.value); };

  if (kind == kCallbackAtTime) {
    if (!(trigger & (forwards ? kTriggerForwards : kTriggerBackwards))) return std::nullopt;
    return std::max<int64_t>(distanceTo(target), 0);
  }
  // Every kind but kCallbackAtTime is taken to wait for an end of the base, so callers ask
  // WaitsForTime first.
  if (!(trigger & (forwards ? kTriggerAtStop : kTriggerAtStart))) return std::nullopt;
  TimeRecord bound;
  (forwards ? media::GetTimeBaseStopTime : media::GetTimeBaseStartTime)(base, now.scale, &bound);
  const int64_t distance = distanceTo(bound.value);
  // Unlike a passed target, which counts as 0, an end that already lies behind gives nothing.
  return distance >= 0 ? std::optional(distance) : std::nullopt;
}

ClockStorage::~ClockStorage() {
  media::TimeLock lock;
  for (TimeCallback callback = media::FirstMarkedTimeCallback(base); callback;
       callback = media::NextMarkedTimeCallback(callback)) {
    media::CancelTimeCallback(callback);
  }
}

}  // namespace hvml::clocks
