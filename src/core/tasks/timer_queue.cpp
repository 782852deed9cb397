/*
 * Keeps timer tasks sorted by due time, on a clock that wraps, by comparing signed distances from
 * now instead of the times themselves. Scheduling links a task in and marks it active; removing it
 * or taking it when due undoes both. There is no lock here, so callers must hold their own around
 * each call.
 */
#include "core/tasks/timer_queue.h"

#include "support/checked.h"
#include "support/time_units.h"

namespace hvml::core {
namespace {

int32_t TimeLeft(const TimeTask& task, int32_t now) { return WrappingSubtract<int32_t>(task.dueTime, now); }

}  // namespace

void TimerQueue::Schedule(TimeTask& task, int32_t delay, int32_t now) {
  if (task.flags & kTimeTaskActive) return;
  // A task that was installed again while it was queued has lost its flag, but not its place.
  Unlink(tasks_, &task);
  task.flags |= kTimeTaskActive;

  const bool extended = task.flags & kTimeTaskExtended;
  // An extended task counts from its previous due time, so a late run does not shift the ones
  // after it: with base 1000 and delay 50, it is due at 1050 even if now is 1007.
  const int32_t from = extended && task.baseTime != 0 ? int32_t{task.baseTime} : now;
  // A negative delay is in microseconds, cut to whole milliseconds: -2500 becomes 2.
  task.dueTime = WrappingAdd(from, delay < 0 ? delay / -kMicrosecondsPerMillisecond : delay);
  if (extended) task.baseTime = task.dueTime;

  TimeTask* previous = nullptr;
  // Tasks with equal due times stay in the order of scheduling.
  for (TimeTask* queued = tasks_.first; queued && TimeLeft(*queued, now) <= TimeLeft(task, now);
       queued = queued->link) {
    previous = queued;
  }
  InsertAfter(tasks_, previous, &task);
}

// Turns the due time into the time left: due at 1050 and removed at 1020 leaves 30, and an overdue
// task leaves 0. An inactive task may hold such a remainder already, so now is not subtracted
// again.
void TimerQueue::Remove(TimeTask& task, int32_t now) {
  const int32_t left = task.flags & kTimeTaskActive ? TimeLeft(task, now) : int32_t{task.dueTime};
  task.dueTime = std::max(left, 0);
  Deactivate(task);
}

std::optional<int32_t> TimerQueue::TimeToFirst(int32_t now) const {
  if (!tasks_.first) return std::nullopt;
  return TimeLeft(*tasks_.first, now);
}

TimeTask* TimerQueue::TakeDue(int32_t now, int32_t window) {
  TimeTask* task = tasks_.first;
  // With a window of 3, a task due at 103 is taken at 100. The list is sorted, so if the first
  // task is not due, none is.
  if (!task || TimeLeft(*task, now) > window) return nullptr;
  Deactivate(*task);
  return task;
}

void TimerQueue::Deactivate(TimeTask& task) {
  task.flags &= ~kTimeTaskActive;
  // Unlink reads the task's own link to close the gap, so the link is cleared afterwards.
  Unlink(tasks_, &task);
  task.link = nullptr;
}

}  // namespace hvml::core
