/*
 * The tests here change a base's rate, value, bounds or clock, then look at how often and on which
 * thread its callbacks ran. Each Probe owns a callback and records its runs, while WithBase
 * supplies a base, a way to run the normal class by hand, and the identities of the timer's and
 * the deferred thread. A normal callback stays pending until RunNormal, and an interrupting one
 * runs on the timer thread or inside the call that made it due. So a claim that the timer did not
 * fire something must first let the timer thread pass.
 */
#include <atomic>

#include "harness/movies.h"
#include "hvml/tasks.h"

namespace hvml {
namespace {

/// A callback that counts its runs.
struct Probe : Pinned {
  Probe(TimeBase base, int type) : callback(MakeTimeCallback(base, type)) { REQUIRE(callback); }
  // A case that has already disposed of the callback, or destroyed its base, sets the field to
  // null first, so that it is not disposed of a second time here.
  ~Probe() { DisposeTimeCallback(callback); }

  Error Arm(int32_t param1 = 0, int32_t param2 = 0, int32_t param3 = 0) {
    // The probe's own address is the reference that Run gets back, so a probe must stay where it
    // was built while it is armed.
    return ScheduleTimeCallback(callback, Run, ToWords(this), param1, param2, param3);
  }

  static void Run(TimeCallback, Word refCon) {
    Probe& probe = *FromWords<Probe*>(refCon);
    probe.thread = GetCurrentThreadId();
    if (probe.action) probe.action();
    // Counted last: whoever sees the run may then read the thread, and a count right after a
    // disposal proves that the whole routine had ended.
    ++probe.runs;
  }

  bool Fires() const {
    // The timer thread gets to a due callback in its own time, so a single look could come too
    // early.
    return Eventually([this] { return runs > 0; });
  }

  TimeCallback callback;
  std::function<void()> action;
  std::atomic<int> runs = 0;
  std::atomic<DWORD> thread = 0;
};

constexpr int Interrupting(TimeCallbackType kind) { return kind | kCallbackInterrupt; }

struct WithBase : MoviesStarted {
  static void RunNormal() { RunDueTimeCallbacks(CurrentProcessRecord(), CallbackRun::kNormal); }

  /// Lets the timer thread get past all that is due now, and answers its identity.
  static DWORD PassTimerThread() {
    // Static because the routine captures nothing. Zero marks "not yet run", as no Windows thread
    // has that identity.
    static std::atomic<DWORD> thread;
    thread = 0;
    TimeTask task = {.routine = [](TimeTask*) { thread = GetCurrentThreadId(); }};
    ScheduleTimeTask(&task, 10);
    // The task lies on this stack, so the wait also keeps it alive until its routine has stored
    // the identity.
    REQUIRE(Eventually([] { return thread != 0; }));
    return thread;
  }

  static DWORD DeferredThread() {
    std::atomic<DWORD> thread = 0;
    DeferredTask task = {.routine = [](void* id) { *static_cast<std::atomic<DWORD>*>(id) = GetCurrentThreadId(); },
                         .argument = &thread};
    QueueDeferredTask(&task);
    REQUIRE(Eventually([&] { return thread != 0; }));
    return thread;
  }

  TimeBase base = MakeTimeBase();
};

TEST_CASE_FIXTURE(WithBase, "a time callback fires once, on the thread of its class") {
  Probe normal(base, kCallbackAtTime);
  Probe interrupt(base, Interrupting(kCallbackAtTime));
  Probe deferred(base, kCallbackAtTime | kCallbackDeferred);
  for (Probe* probe : {&normal, &interrupt, &deferred}) CHECK(probe->Arm(kTriggerForwards, 20, 1000) == Error::kNone);
  // A callback that is still armed refuses to be armed again.
  CHECK(normal.Arm(kTriggerForwards, 20, 1000) == Error::kBadParameter);
  const DWORD timerThread = PassTimerThread();
  // The base has been given no rate yet, so its time has not moved towards 20.
  CHECK(interrupt.runs == 0);

  SetTimeBaseRate(base, kFixedOne);
  REQUIRE(interrupt.Fires());
  // The timer may be up to four thousandths of a second early: a reading of 16 passes, 15 does
  // not.
  CHECK(ReadTimeBaseTime(base, 1000, nullptr) >= 20 - 4);
  REQUIRE(deferred.Fires());
  // The normal callback is due by now, and the timer thread has had its chance to run it, yet it
  // waits for RunNormal.
  PassTimerThread();
  CHECK(normal.runs == 0);
  RunNormal();
  CHECK(normal.thread == GetCurrentThreadId());
  CHECK(interrupt.thread == timerThread);
  CHECK(deferred.thread == DeferredThread());

  SetTimeBaseValue(base, 0, 0);
  // One second is far past the trigger at 20/1000, so a callback that were still armed would fire
  // again and bring the sum above 3.
  SetTimeBaseValue(base, 1, 1);
  PassTimerThread();
  RunNormal();
  CHECK(normal.runs + interrupt.runs + deferred.runs == 3);
}

TEST_CASE_FIXTURE(WithBase, "time and extremes callbacks fire only in their direction") {
  const struct {
    TimeCallbackType kind;
    int trigger, target, rate;
    bool fires;
  } cases[] = {
      {kCallbackAtTime, kTriggerForwards, -5, 1, true},    {kCallbackAtTime, kTriggerForwards, 0, -1, false},
      {kCallbackAtTime, kTriggerBackwards, -5, -1, true},  {kCallbackAtTime, 0, 0, 1, false},
      {kCallbackAtExtremes, kTriggerAtStop, 0, 1, true},   {kCallbackAtExtremes, kTriggerAtStop, 0, -1, false},
      {kCallbackAtExtremes, kTriggerAtStart, 0, -1, true}, {kCallbackAtExtremes, kTriggerAtStart, 0, 0, false},
  };
  const TimeRecord start = {-5, 1000, base};
  const TimeRecord stop = {5, 1000, base};
  SetTimeBaseStartTime(base, &start);
  SetTimeBaseStopTime(base, &stop);
  // The base is not put back between rows. The sixth row follows one that reached the stop, and
  // the last follows one that reached the start, yet neither fires, for the rate does not lead
  // towards that extreme.
  for (const auto& c : cases) {
    CAPTURE(&c - cases);
    SetTimeBaseRate(base, c.rate * kFixedOne);
    Probe probe(base, Interrupting(c.kind));
    probe.Arm(c.trigger, c.target, 1000);
    if (!c.fires) PassTimerThread();
    CHECK((c.fires ? probe.Fires() : probe.runs == 0));
  }
}

TEST_CASE_FIXTURE(WithBase, "an unbounded base never reaches its stop, until it is given one") {
  Probe probe(base, Interrupting(kCallbackAtExtremes));
  SetTimeBaseRate(base, kFixedOne / 2);
  probe.Arm(kTriggerAtStop);
  PassTimerThread();
  CHECK(probe.runs == 0);
  // This stop lies at or behind the time that the running base has reached, so the callback is due
  // as soon as the bound is set.
  const TimeRecord stop = {0, 1, base};
  SetTimeBaseStopTime(base, &stop);
  CHECK(probe.Fires());
}

TEST_CASE_FIXTURE(WithBase, "a rate callback compares the new rate") {
  const struct {
    int trigger;
    bool below, equal, above;
  } cases[] = {
      {kTriggerRateChange, true, true, true},    {kTriggerRateBelow, true, false, false},
      {kTriggerRateAbove, false, false, true},   {kTriggerRateEqual, false, true, false},
      {kTriggerRateNotEqual, true, false, true}, {kTriggerRateAbove | kTriggerRateEqual, false, true, true},
  };
  for (const auto& c : cases) {
    for (const auto& [rate, fires] : {std::pair{1, c.below}, {2, c.equal}, {3, c.above}}) {
      CAPTURE(c.trigger);
      // Zero differs from all three rates tried, so the later call is a real change. The probe is
      // made after this step and cannot count it.
      SetTimeBaseRate(base, 0);
      Probe probe(base, Interrupting(kCallbackAtRate));
      probe.Arm(c.trigger, 2 * kFixedOne);
      SetTimeBaseRate(base, rate * kFixedOne);
      // Read without waiting: the callback runs inside SetTimeBaseRate. The count must be exactly
      // 0 or 1.
      CHECK(probe.runs == fires);
    }
  }
  CHECK(MakeTimeCallback(base, 5) == nullptr);
}

TEST_CASE_FIXTURE(WithBase, "a jump reaches slaves, comes with looping, and survives a change of clock") {
  const TimeBase slave = MakeTimeBase();
  SetTimeBaseMasterBase(slave, base, nullptr);
  Probe probe(slave, Interrupting(kCallbackAtTimeJump));
  // Arming again from within the routine lets one probe count several jumps in turn.
  probe.action = [&] { probe.Arm(); };
  probe.Arm();
  SetTimeBaseValue(base, 1, 600);
  CHECK(probe.runs == 1);
  CHECK(probe.thread == GetCurrentThreadId());

  SetTimeBaseMasterClock(base, ManualClock::Register(), nullptr);
  CHECK(probe.runs == 2);
  const TimeRecord start = {0, 600, base};
  const TimeRecord stop = {10, 600, base};
  SetTimeBaseStartTime(base, &start);
  SetTimeBaseStopTime(base, &stop);
  SetTimeBaseFlags(base, kTimeBaseLoops);
  SetTimeBaseRate(base, kFixedOne);
  ManualClock::now += 15;
  // Fifteen units on a loop of ten carry the base round once, and that counts as a jump.
  ReadTimeBaseTime(base, 0, nullptr);
  CHECK(probe.runs == 3);

  DestroyTimeBase(base);
  // The slave outlives its master. Losing it and then getting a clock of its own add a single run
  // between them, from 3 to 4.
  SetTimeBaseMasterClock(slave, ComponentId::kNone, nullptr);
  CHECK(probe.runs == 4);
}

TEST_CASE_FIXTURE(WithBase, "a callback that has fired does not run once cancelled, disposed of, or without its base") {
  Probe cancelled(base, kCallbackAtTimeJump);
  Probe disposed(base, kCallbackAtTimeJump);
  Probe orphaned(base, kCallbackAtTimeJump);
  Probe destroyer(base, kCallbackAtTimeJump);
  for (Probe* probe : {&cancelled, &disposed, &destroyer, &orphaned}) probe->Arm();
  // The jump makes all four due, but they are of the normal class and wait, which leaves room to
  // cancel and dispose of two before RunNormal.
  SetTimeBaseValue(base, 1, 1);
  CancelTimeCallback(cancelled.callback);
  DisposeTimeCallback(std::exchange(disposed.callback, nullptr));
  // It is the routine of orphaned that destroys the base, and destroyer that is left without a
  // run, so orphaned must get its turn first.
  orphaned.action = [&] { DestroyTimeBase(base); };
  RunNormal();

  CHECK(cancelled.runs + disposed.runs + destroyer.runs == 0);
  CHECK(orphaned.runs == 1);
  // These went with the base, so the probes must not dispose of them.
  cancelled.callback = orphaned.callback = destroyer.callback = nullptr;
}

TEST_CASE_FIXTURE(WithBase, "disposing of a callback waits for its routine, which cannot arm it again") {
  SetTimeBaseRate(base, kFixedOne);
  Probe probe(base, Interrupting(kCallbackAtTime));
  std::atomic<bool> entered = false;
  probe.action = [&] {
    entered = true;
    Eventually([&] {
      // Arming fails for a callback that is armed already, so each turn cancels first. A failure
      // after that comes from the disposal under way on the other thread.
      CancelTimeCallback(probe.callback);
      return Failed(probe.Arm(0));
    });
  };
  probe.Arm(kTriggerForwards);
  // Disposal has to begin while the routine is running, or there would be nothing to wait for.
  REQUIRE(Eventually([&] { return entered.load(); }));
  DisposeTimeCallback(probe.callback);
  CHECK(probe.runs == 1);
  probe.callback = nullptr;
}

TEST_CASE_FIXTURE(WithBase, "callbacks that a change makes due run on its thread, though the timer fires others") {
  // The first of those that a start makes due keeps the host's thread until a callback of another base has fired on
  // the timer's thread: the second is still the host's to run, with the first.
  const TimeBase other = MakeTimeBase();
  {
    Probe meanwhile(other, Interrupting(kCallbackAtTime));
    Probe first(base, Interrupting(kCallbackAtTime));
    Probe second(base, Interrupting(kCallbackAtTime));
    first.action = [&] { CHECK(meanwhile.Fires()); };
    for (Probe* probe : {&first, &second}) probe->Arm(kTriggerForwards, 0, 1000);
    meanwhile.Arm(kTriggerForwards, 30, 1000);
    // The other base starts first, so its callback comes due on the timer thread while the routine
    // of first holds this one.
    SetTimeBaseRate(other, kFixedOne);
    SetTimeBaseRate(base, kFixedOne);
    CHECK(first.runs == 1);
    CHECK(second.runs == 1);
    CHECK(first.thread == GetCurrentThreadId());
    CHECK(second.thread == GetCurrentThreadId());
    CHECK(meanwhile.thread != GetCurrentThreadId());
  }
  DestroyTimeBase(other);
}

TEST_CASE_FIXTURE(WithBase, "callbacks that a change makes due take along those that the timer would fire with them") {
  // On a clock that stands still, the first is told of the change with its time a unit of 1/600 s away: so near that
  // the timer would run it at once, as one that read the time just short of an instant. The second is due.
  REQUIRE(SetTimeBaseMasterClock(base, ManualClock::Register(), nullptr) == Error::kNone);
  Probe soon(base, Interrupting(kCallbackAtTime));
  Probe due(base, Interrupting(kCallbackAtTime));
  soon.Arm(kTriggerForwards, 1, ManualClock::kScale);
  due.Arm(kTriggerForwards, 0, ManualClock::kScale);
  SetTimeBaseRate(base, kFixedOne);
  // The thread is still 0 for a callback that has not run, so these checks also show that both ran
  // before SetTimeBaseRate returned.
  CHECK(due.thread == GetCurrentThreadId());
  CHECK(soon.thread == GetCurrentThreadId());
}

TEST_CASE_FIXTURE(WithBase, "a callback that is armed again for later does not fire for its old time") {
  SetTimeBaseRate(base, kFixedOne);
  for (int round = 0; round < 300; ++round) {
    Probe probe(base, kCallbackAtTime);
    probe.Arm(kTriggerForwards);
    // Giving up the time slice in every third round lets the timer thread sometimes get in before
    // the cancel, and sometimes not.
    if (round % 3 == 0) Sleep(0);
    CancelTimeCallback(probe.callback);
    probe.Arm(kTriggerForwards, 3600, 1);
    // Waiting for the timer thread is slow, so 10 of the 300 rounds do it.
    if (round % 30 == 0) PassTimerThread();
    RunNormal();
    REQUIRE(probe.runs == 0);
  }
}

TEST_CASE_FIXTURE(WithBase, "a one-shot task runs once, unless it is withdrawn") {
  static int runs;
  runs = 0;
  MediaProcessTask kept = {.routine = [](MediaProcessTask*) { ++runs; }};
  MediaProcessTask withdrawn = kept;
  // Queueing a task that is already queued succeeds but adds no second run.
  for (MediaProcessTask* task : {&kept, &withdrawn, &kept}) CHECK(QueueMediaProcessTask(task) == Error::kNone);
  DequeueMediaProcessTask(&withdrawn);
  RunNormal();
  RunNormal();
  // Both tasks share the counter, so 1 shows that kept ran once over two passes and withdrawn not
  // at all.
  CHECK(runs == 1);

  UnregisterClientProcess();
  CHECK(QueueMediaProcessTask(&kept) == Error::kMoviesNotStarted);
}

}  // namespace
}  // namespace hvml
