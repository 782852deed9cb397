/*
 * Drives TimerQueue with made-up clock values, so that order, lateness and wrap-around are checked
 * without waiting.
 */
#include "core/tasks/timer_queue.h"

#include "harness/test.h"
#include "support/checked.h"

namespace hvml::core {
namespace {

TEST_CASE("timer tasks come due in order, wherever the clock stands") {
  // From the third start the clock passes INT32_MAX before the last task comes due.
  for (const int32_t start : {1000, -10, INT32_MAX - 15}) {
    CAPTURE(start);
    TimerQueue queue;
    TimeTask late{}, first{}, second{};
    queue.Schedule(late, 20, start);
    queue.Schedule(first, 10, start);
    // A negative delay counts thousandths: -10'999 becomes 10, the rest dropped, so this task ties
    // with first and follows it.
    queue.Schedule(second, -10'999, start);
    // The task is already queued, so this changes nothing.
    queue.Schedule(first, 50, start);

    CHECK(queue.TimeToFirst(start) == 10);
    // The slack of 3 lets a task due at 10 out at 7, but not at 6.
    CHECK(queue.TakeDue(start + 6, 3) == nullptr);
    CHECK(queue.TakeDue(start + 7, 3) == &first);
    CHECK(queue.TakeDue(start + 7, 3) == &second);
    CHECK(queue.TakeDue(start + 7, 3) == nullptr);
    CHECK(queue.TakeDue(WrappingAdd(start, 99), 3) == &late);
    CHECK_FALSE(queue.TimeToFirst(start));
    CHECK((first.flags | second.flags | late.flags) == 0);
  }
}

TEST_CASE("an extended task does not drift") {
  TimerQueue queue;
  TimeTask task = {.flags = kTimeTaskExtended};
  queue.Schedule(task, 10, 100);
  REQUIRE(queue.TakeDue(117, 0));
  queue.Schedule(task, 10, 117);
  // The new delay counts from 110, when the task was due, and not from 117, when it was taken.
  CHECK(queue.TimeToFirst(117) == 3);
}

TEST_CASE("a removed task holds the time that it had left") {
  TimerQueue queue;
  TimeTask early{}, overdue{};
  queue.Schedule(early, 50, 0);
  queue.Schedule(overdue, 5, 0);
  queue.Remove(early, 20);
  queue.Remove(overdue, 20);
  // Already removed, so it keeps 30 and does not drop to 10.
  queue.Remove(early, 40);
  CHECK(int32_t{early.dueTime} == 30);
  CHECK(int32_t{overdue.dueTime} == 0);
  CHECK_FALSE(queue.TimeToFirst(20));
}

}  // namespace
}  // namespace hvml::core
