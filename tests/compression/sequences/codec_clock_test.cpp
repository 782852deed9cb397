/*
 * Drives a time base from the codec clock, whose time changes only when a test sets it, so
 * callbacks can be checked without waiting. `Fires` sets the clock to 0, arms a callback, steps
 * through the given times and tells whether it was called.
 */
#include "harness/movies.h"
#include "hvml/clocks.h"

namespace hvml {
namespace {

struct Counted : MoviesStarted {
  Counted() {
    REQUIRE(SetTimeBaseMasterClock(base, clock, nullptr) == Error::kNone);
    SetTimeBaseValue(base, 0, 1);
    SetTimeBaseRate(base, kFixedOne);
  }
  ~Counted() {
    // The time base goes first, as it still has the clock as its master.
    DestroyTimeBase(base);
    CloseInstance(clock);
  }

  void Set(int count) {
    const TimeRecord time = {count, 1};
    REQUIRE(CodecClockSetTime(clock, &time) == Error::kNone);
  }

  /// Whether a callback that is armed at time 0 fires as the clock is set to each of `counts`.
  bool Fires(uint16_t kind, int trigger, int time, std::initializer_list<int> counts) {
    // Arming comes after this, so each check starts from time 0 whatever the one before left.
    Set(0);
    bool fired = false;
    const TimeCallback callback = MakeTimeCallback(base, kind | kCallbackInterrupt);
    ScheduleTimeCallback(
        callback, [](TimeCallback, Word flag) { *FromWords<bool*>(flag) = true; }, ToWords(&fired), trigger, time, 1);
    for (const int count : counts) Set(count);
    DisposeTimeCallback(callback);
    return fired;
  }

  ComponentInstance clock = OpenFirstWorkingComponentOrZero(kClockComponentType, kCodecClock);
  TimeBase base = MakeTimeBase();
};

TEST_CASE_FIXTURE(Counted, "the codec clock tells the time that it was set to, in fifteenths") {
  Set(3);
  TimeRecord time{};
  ClockReadTime(clock, &time);
  // 3 seconds of 15 units each make 45.
  CHECK((time.value == 45 && time.scale == 15));
  CHECK(ReadTimeBaseTime(base, 1, nullptr) == 3);
}

TEST_CASE_FIXTURE(Counted, "its callbacks fire at their very time only") {
  CHECK(Fires(kCallbackAtTime, kTriggerForwards, 2, {1, 2}));
  // Going from 1 straight to 3 passes over 2, and a time that was passed over does not fire.
  CHECK_FALSE(Fires(kCallbackAtTime, kTriggerForwards, 2, {1, 3}));
  CHECK_FALSE(Fires(kCallbackAtTime, 0, 2, {2}));
  CHECK(Fires(kCallbackAtTimeJump, 0, 0, {1}));

  const TimeRecord start = {0, 1}, stop = {4, 1};
  SetTimeBaseStartTime(base, &start);
  SetTimeBaseStopTime(base, &stop);
  CHECK(Fires(kCallbackAtExtremes, kTriggerAtStop, 0, {4}));
  // The clock is at the start when the callback is armed, and being set to 0 again is no arrival
  // there.
  CHECK_FALSE(Fires(kCallbackAtExtremes, kTriggerAtStart, 0, {0, 4}));
}

}  // namespace
}  // namespace hvml
