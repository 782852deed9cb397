/*
 * Checks timer tasks, deferred tasks and the synchronized queue. Timer tasks run on a
 * time-critical thread, and deferred tasks on a lower one that lets the timer pass end first.
 * Routines are plain functions without captures, so they report through static or global atomics,
 * which the test thread polls with Eventually. A task record belongs to the test and must be done
 * or removed before its scope ends.
 */
#include "hvml/tasks.h"

#include <atomic>

#include "core/handles.h"
#include "harness/host.h"

namespace hvml {
namespace {

TEST_CASE_FIXTURE(Started, "a timer task reschedules itself and hands work to a deferred task") {
  static std::atomic<int> runs, runsSeen, timerPriority, deferredPriority;
  static DeferredTask deferred = {.routine = [](void*) {
    deferredPriority = GetThreadPriority(GetCurrentThread());
    // Stored last, since the test waits for this value and then reads the priorities.
    runsSeen = runs.load();
  }};
  TimeTask task = {.flags = 0xFFFF, .routine = [](TimeTask* self) {
                     timerPriority = GetThreadPriority(GetCurrentThread());
                     runs < 2 ? ScheduleTimeTask(self, 5) : static_cast<void>(QueueDeferredTask(&deferred));
                     ++runs;
                   }};
  InstallExtendedTimeTask(&task);
  ScheduleTimeTask(&task, 0);

  REQUIRE(Eventually([] { return runsSeen != 0; }));
  // Two reschedules and the run that queues the deferred task make three. The count is raised
  // after the queueing, so seeing 3 also shows that the deferred task waited for the timer routine
  // to return.
  CHECK(runsSeen == 3);
  // Of the 0xFFFF given, nothing is left but the caller's own flags and the extended one.
  CHECK(task.flags == (kTimeTaskCallerFlags | kTimeTaskExtended));
  CHECK(timerPriority == THREAD_PRIORITY_TIME_CRITICAL);
  CHECK(deferredPriority == THREAD_PRIORITY_ABOVE_NORMAL);
}

TEST_CASE_FIXTURE(Started, "tasks wait while the threads are stopped, and run once each in order") {
  static std::atomic<uint32_t> digits;
  const auto append = [](void* digit) { digits = digits * 10 + reinterpret_cast<uint32_t>(digit); };
  DeferredTask tasks[] = {{.routine = append, .argument = reinterpret_cast<void*>(1)},
                          {.routine = nullptr},
                          {.routine = append, .argument = reinterpret_cast<void*>(2)}};
  TimeTask removed = {.routine = [](TimeTask*) { digits = 9; }};

  StopServiceThreads();
  // Task 0 is queued twice but runs once, and the task without a routine is passed over, so the
  // digits are 12 and not 112.
  for (const int i : {0, 1, 0, 2}) QueueDeferredTask(&tasks[i]);
  ScheduleTimeTask(&removed, 0);
  RemoveTimeTask(&removed);
  CHECK(digits == 0);
  StartServiceThreads();
  REQUIRE(Eventually([] { return digits >= 10; }));
  // Stopping lets the pass end, so a run too many would show in the digits.
  StopServiceThreads();
  CHECK(digits == 12);
}

TEST_CASE_FIXTURE(
    Started,
    "a task that is calling in when the threads stop runs to its end, and the next start waits for the timer") {
  static std::atomic<bool> began, stopping, finished;
  DeferredTask task = {.routine = [](void*) {
    began = true;
    Eventually([] { return stopping.load(); });
    // The stop waits for this loop while the loop calls the memory manager. A stop that held a
    // lock these calls need would never return.
    for (int i = 0; i < 50; ++i, Sleep(1)) ReleaseHandle(AllocateHandle(8));
    finished = true;
  }};
  QueueDeferredTask(&task);
  REQUIRE(Eventually([] { return began.load(); }));
  stopping = true;
  StopServiceThreads();
  CHECK(finished);

  // The stop came while the deferred thread was busy. Started again, it still waits for the timer thread.
  static std::atomic<bool> timerTaskDone, deferredTaskRan, timerTaskWasDone;
  TimeTask first = {.routine = [](TimeTask*) {
    // Gives a deferred thread that did not wait the time to run first and be caught.
    Sleep(50);
    timerTaskDone = true;
  }};
  DeferredTask second = {.routine = [](void*) {
    timerTaskWasDone = timerTaskDone.load();
    deferredTaskRan = true;
  }};
  QueueDeferredTask(&second);
  ScheduleTimeTask(&first, 0);
  StartServiceThreads();
  REQUIRE(Eventually([] { return deferredTaskRan.load(); }));
  CHECK(timerTaskWasDone);
}

/// Long enough for a stop that was asked a moment ago to be under way, most of the time. A slow machine only makes the
/// checks that use it lenient.
constexpr DWORD kMoment = 100;

/// Digits appended in the order in which tasks ran.
std::atomic<uint32_t> gDigits;
void AppendDigit(uint32_t digit) { gDigits = gDigits * 10 + digit; }

TEST_CASE_FIXTURE(Started, "a stop lets the running pass end: every timer task due in it, and every deferred task") {
  static std::atomic<bool> began, stopping;
  // The body runs once for each subcase, and these values outlive a run.
  gDigits = 0;
  began = stopping = false;
  static constexpr auto kBlockUntilStopping = [] {
    began = true;
    Eventually([] { return stopping.load(); });
    // Leaves the stop time to begin, so that the tasks still to come run after it was asked.
    Sleep(kMoment);
    AppendDigit(1);
  };
  TimeTask later = {.routine = [](TimeTask*) { AppendDigit(9); }};
  ScheduleTimeTask(&later, 60'000);

  SUBCASE("timer tasks") {
    TimeTask running = {.routine = [](TimeTask*) { kBlockUntilStopping(); }};
    TimeTask sameTime = {.routine = [](TimeTask*) { AppendDigit(2); }};
    ScheduleTimeTask(&running, 0);
    ScheduleTimeTask(&sameTime, 0);
    REQUIRE(Eventually([] { return began.load(); }));
    stopping = true;
    StopServiceThreads();
    CHECK(gDigits.load() == 12);
  }
  SUBCASE("deferred tasks") {
    DeferredTask running = {.routine = [](void*) { kBlockUntilStopping(); }};
    DeferredTask behind[] = {{.routine = [](void* digit) { AppendDigit(reinterpret_cast<uint32_t>(digit)); },
                              .argument = reinterpret_cast<void*>(2)},
                             {.routine = nullptr},
                             {.routine = [](void* digit) { AppendDigit(reinterpret_cast<uint32_t>(digit)); },
                              .argument = reinterpret_cast<void*>(3)}};
    QueueDeferredTask(&running);
    REQUIRE(Eventually([] { return began.load(); }));
    // Queued while the first task runs, they wait behind it. The one without a routine adds no
    // digit, so 123 is expected.
    for (DeferredTask& task : behind) QueueDeferredTask(&task);
    stopping = true;
    StopServiceThreads();
    CHECK(gDigits.load() == 123);
  }
  // The threads stop between passes, so a task due later waits.
  CHECK((later.flags & kTimeTaskActive));
  // The queue refers to this local record, so it must be taken out before the scope ends.
  RemoveTimeTask(&later);
}

std::atomic<bool> gStopReturned, gStartsAgain;

/// What a task's routine does: stops the threads, and perhaps starts them again.
void StopServiceThreadsFromTask() {
  // This runs on a service thread, which cannot wait for its own end, so the stop must return
  // while the routine is still running.
  StopServiceThreads();
  if (gStartsAgain) StartServiceThreads();
  // Set after the restart too, so the test queues its counting tasks once the routine is done with
  // the threads.
  gStopReturned = true;
}

TEST_CASE_FIXTURE(Started, "a stop asked by a task returns to it at once, and a later start brings both threads back") {
  TimeTask timerTask = {.routine = [](TimeTask*) { StopServiceThreadsFromTask(); }};
  DeferredTask deferredTask = {.routine = [](void*) { StopServiceThreadsFromTask(); }};
  gStopReturned = false;

  const struct {
    const char* what;
    bool fromTimerTask;
    bool startsAgainItself;
  } kRoads[] = {
      {"from a timer task", true, false},
      {"from a deferred task", false, false},
      {"from a timer task that starts them again", true, true},
  };
  for (const auto& road : kRoads) {
    SUBCASE(road.what) {
      gStartsAgain = road.startsAgainItself;
      road.fromTimerTask ? ScheduleTimeTask(&timerTask, 0) : static_cast<void>(QueueDeferredTask(&deferredTask));
      REQUIRE(Eventually([] { return gStopReturned.load(); }));

      static std::atomic<int> timerRuns, deferredRuns;
      // The counters are static and keep their values from one road to the next.
      timerRuns = deferredRuns = 0;
      TimeTask timerCount = {.routine = [](TimeTask*) { ++timerRuns; }};
      DeferredTask deferredCount = {.routine = [](void*) { ++deferredRuns; }};
      ScheduleTimeTask(&timerCount, 0);
      QueueDeferredTask(&deferredCount);
      if (!road.startsAgainItself) {
        Sleep(kMoment);
        CHECK((timerRuns == 0 && deferredRuns == 0));
        StartServiceThreads();
      }
      CHECK(Eventually([] { return timerRuns == 1 && deferredRuns == 1; }));
    }
  }
}

/// Whether a handle keeps its contents through being grown.
bool HandleSurvives(uint8_t fill) {
  const OwnedHandle handle(AllocateHandle(40 + fill));
  std::ranges::fill(BytesOf(handle.Get()), fill);
  ResizeHandle(handle.Get(), 3000);
  // Nothing is assumed about the grown part, so the count covers the old 40 + fill bytes.
  return std::ranges::count(BytesOf(handle.Get()).first(40 + fill), fill) == 40 + fill;
}

TEST_CASE_FIXTURE(Started, "two host threads and a timer task use the memory manager at once") {
  static std::atomic<int> timerRounds, damaged;
  constexpr int kRounds = 30;
  TimeTask task = {.routine = [](TimeTask* self) {
    for (int i = 0; i < 50; ++i) damaged += !HandleSurvives(i);
    if (++timerRounds < kRounds) ScheduleTimeTask(self, 5);
  }};
  const auto churn = [] {
    // The counter wraps as it becomes a byte, so the sizes go from 40 to 295 and start over.
    for (int i = 0; timerRounds < kRounds; ++i) damaged += !HandleSurvives(i);
  };
  {
    // Both threads are joined as this scope ends, so damaged has its final value when it is read.
    TestThread first(churn), second(churn);
    ScheduleTimeTask(&task, 0);
  }
  CHECK(damaged == 0);
}

TEST_CASE("a synchronized queue holds each element once") {
  SynchronizedQueue queue = {.flags = 1, .userValue = 7};
  REQUIRE(CreateSynchronizedQueue(&queue));
  CHECK((queue.flags == 0 && queue.userValue == 7));

  QueueElement a, b, c;
  // Adding a again while it is queued must do nothing, as linking it twice would break the chain.
  for (QueueElement* element : {&a, &b, &a, &c}) EnqueueSynchronized(element, &queue);
  // An element is taken from wherever it stands, here the end, and last moves back to b.
  CHECK(DequeueSynchronized(&c, &queue) == Error::kNone);
  CHECK(DequeueSynchronized(&c, &queue) == Error::kFailed);
  CHECK((queue.first == &a && queue.last == &b && !b.link));
  CHECK(DequeueSynchronized(&a, &queue) == Error::kNone);
  CHECK(DequeueSynchronized(&b, &queue) == Error::kNone);
  CHECK((!queue.first && !queue.last));

  CHECK(DisposeSynchronizedQueue(&queue) != 0);
  CHECK(!queue.mutex);
}

}  // namespace
}  // namespace hvml
