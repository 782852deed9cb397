#include "core/tasks/tasks.h"

#include <windows.h>

#include <mmsystem.h>

#include "core/critical_section.h"
#include "core/tasks/service_thread.h"
#include "core/tasks/timer_queue.h"

namespace hvml::core {
namespace {

/// The timer thread does not sleep for so few milliseconds.
constexpr int32_t kTooShortToWait = 1;
/// Once awake, it runs every task due within this many milliseconds.
constexpr int32_t kBatchWindow = 3;

/// Guards both queues. It is never held while a routine runs, so routines can schedule and remove tasks.
CriticalSection gQueueSection;
TimerQueue gTimeTasks;
LinkedQueue<DeferredTask> gDeferredTasks;

ServiceThread gTimerThread;
ServiceThread gDeferredTaskThread;

int32_t Now() { return static_cast<int32_t>(timeGetTime()); }

std::optional<int32_t> TimeToNextTask() {
  CriticalSection::Guard guard(gQueueSection);
  return gTimeTasks.TimeToFirst(Now());
}

bool HasDeferredTasks() {
  CriticalSection::Guard guard(gQueueSection);
  return gDeferredTasks.first != nullptr;
}

/// A pass runs every task that is due, also once the thread is asked to stop: it stops between passes.
void RunDueTimeTasks() {
  CriticalSection::Guard guard(gQueueSection);
  while (TimeTask* task = gTimeTasks.TakeDue(Now(), kBatchWindow)) {
    if (const auto routine = task->routine) {
      CriticalSection::Unguard unguard(gQueueSection);
      routine(task);
    }
  }
}

void RunDeferredTasks() {
  CriticalSection::Guard guard(gQueueSection);
  while (gDeferredTasks.first) {
    // Once off the queue, the record is its owner's to free.
    const DeferredTask task = *gDeferredTasks.first;
    Unlink(gDeferredTasks, gDeferredTasks.first);
    CriticalSection::Unguard unguard(gQueueSection);
    if (task.routine) task.routine(task.argument);
  }
}

void TimerThreadProc(ServiceThread& thread, void*) {
  while (!thread.Stopping()) {
    const std::optional<int32_t> timeLeft = TimeToNextTask();
    if (timeLeft && *timeLeft <= kTooShortToWait) {
      RunDueTimeTasks();
      continue;
    }
    // Deferred tasks start from here, so that one queued by a timer task runs after that task has returned.
    if (HasDeferredTasks()) gDeferredTaskThread.Wake();
    if (!thread.Wait(timeLeft ? *timeLeft : INFINITE)) return;
  }
}

void DeferredTaskThreadProc(ServiceThread& thread, void*) {
  // A stop wakes the thread for one more pass, which empties the queue.
  for (bool goOn = true; goOn;) {
    goOn = thread.Wait();
    RunDeferredTasks();
  }
}

/// A thread that is asked to stop by one of its own tasks goes back to it at once, and ends once the task returns.
void Stop(ServiceThread& thread) { thread.IsCurrent() ? thread.StopSoon() : thread.Stop(); }

}  // namespace

void InstallTimeTask(TimeTask* task) {
  if (task) task->flags &= kTimeTaskCallerFlags;
}

void InstallExtendedTimeTask(TimeTask* task) {
  if (task) task->flags = (task->flags & kTimeTaskCallerFlags) | kTimeTaskExtended;
}

void ScheduleTimeTask(TimeTask* task, int32_t delay) {
  if (!task) return;
  {
    CriticalSection::Guard guard(gQueueSection);
    gTimeTasks.Schedule(*task, delay, Now());
  }
  gTimerThread.Wake();
}

void RemoveTimeTask(TimeTask* task) {
  if (!task) return;
  CriticalSection::Guard guard(gQueueSection);
  gTimeTasks.Remove(*task, Now());
}

Error QueueDeferredTask(DeferredTask* task) {
  if (task) {
    CriticalSection::Guard guard(gQueueSection);
    AppendOnce(gDeferredTasks, task);
  }
  gTimerThread.Wake();
  return Error::kNone;
}

Error UnqueueDeferredTask(DeferredTask* task) {
  CriticalSection::Guard guard(gQueueSection);
  return task && Unlink(gDeferredTasks, task) ? Error::kNone : Error::kFailed;
}

void StartServiceThreads() {
  // The timer thread comes second because it wakes the other.
  gDeferredTaskThread.Start(DeferredTaskThreadProc, THREAD_PRIORITY_ABOVE_NORMAL);
  gTimerThread.Start(TimerThreadProc, THREAD_PRIORITY_TIME_CRITICAL);
}

void StopServiceThreads() {
  Stop(gTimerThread);
  Stop(gDeferredTaskThread);
}

void StopOSServiceQueues() {
  CriticalSection::Guard guard(gQueueSection);
  gTimeTasks = {};
  gDeferredTasks = {};
}

}  // namespace hvml::core
