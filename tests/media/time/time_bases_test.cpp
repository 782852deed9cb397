/*
 * These tests check the arithmetic of time bases: rates, bounds, looping, masters, clocks and
 * conversions. Most use HandDriven, whose base runs on a ManualClock of 600 units a second, so
 * that time advances where a case adds to ManualClock::now and results can be compared exactly. A
 * case typically sets bounds, flags and rate, steps the clock and reads the time back at the same
 * scale. Slaves get their time from another base instead of a clock.
 */
#include <cmath>

#include "harness/movies.h"

namespace hvml {
namespace {

struct HandDriven : MoviesStarted {
  TimeBase NewBase() {
    const TimeBase made = MakeTimeBase();
    REQUIRE(SetTimeBaseMasterClock(made, clock, nullptr) == Error::kNone);
    return made;
  }

  void Bound(int64_t start, int64_t stop) {
    const TimeRecord from = {start, 600, base};
    const TimeRecord to = {stop, 600, base};
    SetTimeBaseStartTime(base, &from);
    SetTimeBaseStopTime(base, &to);
  }

  static TimeValue Read(TimeBase of) { return ReadTimeBaseTime(of, 600, nullptr); }

  // Declared before the base, because NewBase uses it while the base is being initialized.
  Component clock = ManualClock::Register();
  TimeBase base = NewBase();
};

TEST_CASE_FIXTURE(Started, "a time base needs a registered process, and runs on the microsecond clock") {
  // This fixture registers no process, so the first attempt gives null and the same call succeeds
  // after RegisterClientProcess.
  CHECK(MakeTimeBase() == nullptr);
  RegisterClientProcess();
  const TimeBase base = MakeTimeBase();
  REQUIRE(base);
  TimeRecord time;
  // A scale of 0 asks for the base's own scale, which the record then names.
  CHECK(ReadTimeBaseTime(base, 0, &time) == 0);
  CHECK(time.scale == 1'000'000);
  // With no bounds set, the answers are the extremes of 32 bits, whichever scale is asked for.
  CHECK(GetTimeBaseStartTime(base, 600, nullptr) == INT32_MIN);
  CHECK(GetTimeBaseStopTime(base, 2'000'000, nullptr) == INT32_MAX);

  SetTimeBaseRate(base, kFixedOne);
  CHECK(Eventually([&] { return ReadTimeBaseTime(base, 1000, nullptr) >= 5; }));
}

TEST_CASE_FIXTURE(HandDriven, "time follows the rate either way, and is pinned at the bounds") {
  Bound(0, 100);
  SetTimeBaseRate(base, 2 * kFixedOne);
  ManualClock::now += 30;
  CHECK(Read(base) == 60);
  SetTimeBaseRate(base, -kFixedOne / 2);
  ManualClock::now += 20;
  // Half a unit back for each of 20 ticks: 60 - 10 = 50. The change of rate itself does not move
  // the time.
  CHECK(Read(base) == 50);
  CHECK(GetTimeBaseStatus(base, nullptr) == TimeBaseStatus::kRunning);

  TimeRecord unpinned;
  ManualClock::now += 120;
  CHECK(GetTimeBaseStatus(base, &unpinned) == TimeBaseStatus::kPinnedAtStart);
  // Another 120 ticks at minus one half take 60 from 50. The status gives this -10, while the time
  // itself is held at 0.
  CHECK(int64_t{unpinned.value} == -10);
  SetTimeBaseRate(base, kFixedOne);
  // From the pinned 0, a hundred ticks just reach the stop. Counting on from the unpinned -10
  // would give 90, and the base would still be running.
  ManualClock::now += 100;
  CHECK(GetTimeBaseStatus(base, nullptr) == TimeBaseStatus::kPinnedAtStop);

  Bound(0, 40);
  CHECK(Read(base) == 40);
  SetTimeBaseFlags(base, kTimeBaseTimeIsFixed);
  // With this flag set the new value is ignored, and the time stays at 40.
  SetTimeBaseValue(base, 7, 600);
  CHECK(Read(base) == 40);
}

TEST_CASE_FIXTURE(HandDriven, "a base loops and bounces") {
  const struct {
    uint16_t flags;
    int rate, elapsed, time, rateAfter;
  } cases[] = {
      {kTimeBaseLoops, 1, 25, 5, 1},
      {kTimeBaseLoops, 1, 10, 0, 1},
      {kTimeBaseLoops, -1, 3, 7, -1},
      {kTimeBaseLoops, -1, 10, 0, -1},
      {kTimeBaseLoops, 1, 2'000'000'003, 3, 1},
      {kTimeBaseBounces, 1, 13, 7, -1},
      {kTimeBaseBounces, 1, 23, 3, 1},
      {kTimeBaseBounces, 1, 10, 10, -1},
      {kTimeBaseBounces, -1, 3, 3, 1},
      {kTimeBaseBounces, -1, 13, 7, -1},
  };
  // In these bounds, 25 units of looping leave 5, and 3 backwards from 0 give 7. Bouncing for 13
  // units turns once, to 7 with the rate reversed, and for 23 turns twice, to 3 with the rate as
  // it was. Ten units exactly wrap a loop to 0, but leave a bounce at 10, already reversed.
  Bound(0, 10);
  for (const auto& c : cases) {
    CAPTURE(&c - cases);
    SetTimeBaseFlags(base, c.flags);
    SetTimeBaseRate(base, c.rate * kFixedOne);
    SetTimeBaseValue(base, 0, 0);
    ManualClock::now += c.elapsed;
    CHECK(Read(base) == c.time);
    // The second read must not apply the wrap or the turn again.
    CHECK(Read(base) == c.time);
    CHECK(GetTimeBaseRate(base) == c.rateAfter * kFixedOne);
  }

  Bound(20, 5);
  // With the stop before the start, the time is held at the start.
  CHECK(Read(base) == 20);
}

TEST_CASE_FIXTURE(HandDriven, "a bouncing base stays on the exact back and forth at any rate") {
  // Bouncing in [120, 420) from `start` at master time 0, the time is a triangle of the master's time.
  const auto exact = [](int start, Fixed rate, int64_t master) {
    const double period = 600;
    // A lap is there and back, twice the span of 300. From 121 at rate 1, master time 400 gives a
    // lap of 401, which is on the way back: 720 - 401 = 319.
    double lap = std::fmod(start - 120 + master * (rate / double{kFixedOne}), period);
    // The remainder from fmod has the sign of its dividend, so a negative rate needs it brought
    // into the period.
    if (lap < 0) lap += period;
    return lap < 300 ? 120 + lap : 720 - lap;
  };
  Bound(120, 420);
  SetTimeBaseFlags(base, kTimeBaseBounces);
  for (const Fixed rate : {kFixedOne / 2, 3 * kFixedOne / 2, kFixedOne / 3, kFixedOne, 45875, -3 * kFixedOne / 2}) {
    for (const int start : {120, 121}) {
      CAPTURE(rate);
      CAPTURE(start);
      ManualClock::now = 0;
      // The base is stopped while its value is set, and started last, so that it stands at the
      // starting value at master time 0, as the formula assumes.
      SetTimeBaseRate(base, 0);
      SetTimeBaseValue(base, start, 600);
      SetTimeBaseRate(base, rate);
      // Read every tick, and then seldom, so that a read may come several bounces late.
      for (const int step : {1, 997}) {
        CAPTURE(step);
        double worst = 0;
        for (int read = 0; read < 20'000; ++read) {
          // At a rate of 3/2, a step of 997 covers 1495.5 units, nearly five spans, between two
          // reads.
          ManualClock::now += step;
          worst = std::max(worst, std::abs(Read(base) - exact(start, rate, ManualClock::now)));
        }
        // Reads are whole units, so a difference of up to one is allowed. It must not grow over
        // the 40,000 reads.
        CHECK(worst <= 1);
      }
    }
  }
}

TEST_CASE_FIXTURE(HandDriven, "a slave follows its master, keeps its time across masters, and refuses circles") {
  const TimeBase slave = MakeTimeBase();
  SetTimeBaseValue(slave, 100, 600);
  SetTimeBaseMasterBase(slave, base, nullptr);
  SetTimeBaseRate(slave, 2 * kFixedOne);
  const TimeBase sibling = MakeTimeBase();
  SetTimeBaseValue(sibling, 40, 600);
  SetTimeBaseMasterBase(sibling, base, nullptr);
  SetTimeBaseRate(sibling, kFixedOne / 2);
  SetTimeBaseRate(base, 3 * kFixedOne);
  ManualClock::now += 10;
  // Ten ticks at rate 3 bring the master to 30, and the slave at rate 2 adds 60 to its own 100.
  CHECK(Read(slave) == 160);
  CHECK(GetTimeBaseEffectiveRate(slave) == 6 * kFixedOne);

  // The slave already follows this base, so the reverse link is refused and the base keeps no
  // master.
  SetTimeBaseMasterBase(base, slave, nullptr);
  CHECK(GetTimeBaseMasterBase(base) == nullptr);

  TimeRecord time = {300, 600, slave};
  ConvertTimeAcrossBases(&time, base);
  // The way back to the master undoes the slave's offset and rate: (300 - 100) / 2 = 100.
  CHECK(int64_t{time.value} == 100);
  ConvertTimeAcrossBases(&time, slave);
  CHECK(int64_t{time.value} == 300);

  // Between two slaves of one master, a time goes through the master: 300 on the slave is 100 there, which is
  // 100 x 0.5 + 40 on the other.
  ConvertTimeAcrossBases(&time, sibling);
  CHECK(int64_t{time.value} == 90);
  CHECK((time.base == sibling && time.scale == 600));
  ConvertTimeAcrossBases(&time, slave);
  CHECK(int64_t{time.value} == 300);

  // The microsecond clock has another scale, which the slave must take on too.
  SetTimeBaseRate(base, 0);
  CHECK(SetTimeBaseMasterClock(base, ComponentId::kNone, nullptr) == Error::kNone);
  // The base opened this clock itself, so it closes it on moving to another.
  CHECK(OpenInstanceCount(clock) == 0);
  CHECK(Read(base) == 30);
  CHECK(Read(slave) == 160);

  DestroyTimeBase(base);
  CHECK(GetTimeBaseMasterBase(slave) == nullptr);
  // Without its master the slave keeps the time it had.
  CHECK(Read(slave) == 160);
}

TEST_CASE_FIXTURE(HandDriven, "a base without bounds has none on any clock or at any scale") {
  const auto checkUnbounded = [](TimeBase of) {
    // An extreme stands for "no bound" and must come through unscaled, also at scale 0, the base's
    // own.
    for (const TimeScale scale : {1, 600, 1'000'000, 0}) {
      CAPTURE(scale);
      TimeRecord bound;
      GetTimeBaseStartTime(of, scale, &bound);
      CHECK(int64_t{bound.value} == INT64_MIN);
      GetTimeBaseStopTime(of, scale, &bound);
      CHECK(int64_t{bound.value} == INT64_MAX);
    }
  };
  const TimeBase unbounded = MakeTimeBase();
  REQUIRE(SetTimeBaseMasterClock(unbounded, clock, nullptr) == Error::kNone);
  checkUnbounded(unbounded);
  // This is 10^13 seconds, which in microseconds would be 10^19, more than 64 signed bits hold. On
  // the 600 clock it is kept exactly, and the base is not pinned.
  const TimeRecord distant = {6'000'000'000'000'000, 600, unbounded};
  SetTimeBaseTime(unbounded, &distant);
  TimeRecord time;
  CHECK(GetTimeBaseStatus(unbounded, &time) == TimeBaseStatus::kRunning);
  ReadTimeBaseTime(unbounded, 600, &time);
  CHECK(int64_t{time.value} == distant.value);

  const TimeBase slave = MakeTimeBase();
  SetTimeBaseMasterBase(slave, unbounded, nullptr);
  checkUnbounded(slave);
  REQUIRE(SetTimeBaseMasterClock(unbounded, ComponentId::kNone, nullptr) == Error::kNone);
  checkUnbounded(unbounded);
  checkUnbounded(slave);

  // Bounds that are the extremes in another scale are no bounds either.
  const TimeRecord noStart = {INT64_MIN, 1, base}, noStop = {INT64_MAX, 1'000'000, base};
  // Real bounds go in first, so that the extremes set next have something to remove.
  Bound(0, 10);
  SetTimeBaseStartTime(base, &noStart);
  SetTimeBaseStopTime(base, &noStop);
  checkUnbounded(base);
}

TEST_CASE_FIXTURE(HandDriven, "a lent clock stays open, and a base does not close the clock that it is given again") {
  const ComponentInstance own = GetTimeBaseMasterClock(base);
  // Given the instance that it already holds, the base must go on using it.
  CHECK(SetTimeBaseMasterClock(base, own, nullptr) == Error::kNone);
  const TimeBase borrower = MakeTimeBase();
  CHECK(SetTimeBaseMasterClock(borrower, own, nullptr) == Error::kNone);
  DestroyTimeBase(borrower);
  // The borrower did not open the instance, so its end leaves it open. Only the end of the base
  // that opened it brings the count to 0.
  CHECK(OpenInstanceCount(clock) == 1);
  DestroyTimeBase(base);
  CHECK(OpenInstanceCount(clock) == 0);
}

TEST_CASE_FIXTURE(HandDriven, "times convert between bases on one kind of clock, and a base's zero can be moved") {
  const TimeBase other = NewBase();
  SetTimeBaseRate(base, kFixedOne);
  ManualClock::now += 50;
  SetTimeBaseRate(other, kFixedOne);
  TimeRecord time = {80, 600, base};
  ConvertTimeAcrossBases(&time, other);
  // The other base began at 0 when this one stood at 50, so 80 here is 30 there.
  CHECK(int64_t{time.value} == 30);

  const TimeRecord zero = {20, 600, base};
  SetTimeBaseZero(other, &zero);
  // Its zero now lies at 20 on the first base, which stands at 50.
  CHECK(Read(other) == 30);
}

TEST_CASE_FIXTURE(HandDriven, "times convert between unrelated clocks through the present moment") {
  const TimeBase stopped = MakeTimeBase();
  SetTimeBaseValue(stopped, 5, 1);
  SetTimeBaseRate(base, kFixedOne);
  TimeRecord time = {-600, 600, base};
  ConvertTimeAcrossBases(&time, stopped);
  // The stopped base stands at 5 seconds at any moment, so a time one second before the present
  // still converts to 5 seconds, in its own microseconds.
  CHECK(int64_t{time.value} == 5'000'000);
  CHECK(time.base == stopped);
}

TEST_CASE_FIXTURE(HandDriven, "rescaling, adding and narrowing times") {
  const auto rescaled = [](int64_t value, TimeScale from, TimeScale to) {
    TimeRecord time = {value, from};
    RescaleTimeValue(&time, to);
    return time.value;
  };
  CHECK(rescaled(1, 600, 1000) == 2);
  CHECK(rescaled(1, 1000, 600) == 0);
  // 3/600 s is exactly 5/1000 s, so nothing is rounded up.
  CHECK(rescaled(3, 600, 1000) == 5);
  // Towards a finer scale a time between two units takes the later one, on either side of zero; towards a coarser
  // one it is truncated.
  constexpr int64_t kNone = INT64_MAX;
  int64_t firstWrong = kNone;
  // The loop ends at the first wrong value, so that a failure shows which it was. The range passes
  // a full second at both scales, on either side of zero.
  for (int64_t value = -1300; value <= 1300 && firstWrong == kNone; ++value) {
    if (rescaled(value, 600, 1000) != static_cast<int64_t>(std::ceil(value * 1000 / 600.0)) ||
        rescaled(value, 1000, 600) != static_cast<int64_t>(std::trunc(value * 600 / 1000.0))) {
      firstWrong = value;
    }
  }
  CHECK(firstWrong == kNone);
  // The exact result is -998.33, and the later of its neighbours is -998.
  CHECK(rescaled(-599, 600, 1000) == -998);
  SetTimeBaseValue(base, -1, 600);
  CHECK(ReadTimeBaseTime(base, 1000, nullptr) == -1);

  TimeRecord sum = {600, 600, base};
  const TimeRecord second = {1000, 1000, base};
  AddTimeValues(&sum, &second);
  // One second and one second make 1200 at the first operand's scale, which the sum keeps.
  CHECK(int64_t{sum.value} == 1200);
  SubtractTimeValues(&sum, &second);
  CHECK(int64_t{sum.value} == 600);
  // The result no longer belongs to a base.
  CHECK(sum.base == nullptr);

  // A time that does not fit 32 signed bits is the nearest that does, whatever its low word.
  const std::pair<int64_t, TimeValue> narrowed[] = {
      {0x7FFFFFFF, INT32_MAX},    {0x80000000, INT32_MAX},    {0x100000000, INT32_MAX},  {0x1FFFFFFFF, INT32_MAX},
      {-0x80000000LL, INT32_MIN}, {-0x80000001LL, INT32_MIN}, {-0x100000000, INT32_MIN}, {-5, -5},
  };
  for (const auto& [wide, narrow] : narrowed) {
    CAPTURE(wide);
    const TimeRecord time = {wide, 600, base};
    SetTimeBaseTime(base, &time);
    // The low word of 0x100000000 is 0, so merely dropping the high word would read 0 here instead
    // of the maximum.
    CHECK(Read(base) == narrow);
  }
  const TimeRecord start = {-0x100000000, 600, base};
  SetTimeBaseStartTime(base, &start);
  CHECK(GetTimeBaseStartTime(base, 600, nullptr) == INT32_MIN);
}

}  // namespace
}  // namespace hvml
