// Work that runs in the background, and the queues that hand it from thread to thread.
//
// The caller owns every record and keeps it in place while it is queued. Task routines run on the library's service
// threads, which pass the API lock without taking it: they run at the same time as the calls of the host.
#pragma once

#include "hvml/call.h"

namespace hvml {

enum TimeTaskFlags : uint16_t {
  kTimeTaskActive = 0x8000,    ///< Queued and not yet run.
  kTimeTaskExtended = 0x4000,  ///< Each delay counts from the previous due time, so a periodic task does not drift.
  kTimeTaskCallerFlags = 0x1FFF,
};

#pragma pack(push, 2)

struct TimeTask {
  TimeTask* link;
  uint16_t flags;
  void (*routine)(TimeTask* task);
  int32_t dueTime;   ///< On the multimedia timer while queued; after removal, the milliseconds that were left.
  int32_t baseTime;  ///< What an extended task's next delay counts from; 0 for the moment of scheduling.
};
static_assert(OnTarget(sizeof(TimeTask) == 18));

struct DeferredTask {
  DeferredTask* link;
  int16_t type;  ///< The caller's, as are the flags.
  int16_t flags;
  void (*routine)(void* argument);
  void* argument;
};
static_assert(OnTarget(sizeof(DeferredTask) == 16));

/// How every record in a SynchronizedQueue begins.
struct QueueElement {
  QueueElement* link;
};

struct SynchronizedQueue {
  uint16_t flags;  ///< The caller's; zero at creation.
  int16_t userValue;
  void* mutex;
  QueueElement* first;
  QueueElement* last;
};
static_assert(OnTarget(sizeof(SynchronizedQueue) == 16));

#pragma pack(pop)

// Timer tasks. A task may run up to 3 milliseconds early. Tasks due together run in the order of scheduling.

/// Prepares a task's flags for scheduling.
inline constexpr Call<23, 2, void(TimeTask* task)> InstallTimeTask;
/// The same, and marks it kTimeTaskExtended: each delay counts from the previous due time.
inline constexpr Call<23, 3, void(TimeTask* task)> InstallExtendedTimeTask;
/// Runs the task once, after `delay` milliseconds or, if that is negative, microseconds. An active task stays as it is.
inline constexpr Call<23, 5, void(TimeTask* task, int32_t delay)> ScheduleTimeTask;
/// Does not wait for a routine that is running already.
inline constexpr Call<23, 6, void(TimeTask* task)> RemoveTimeTask;

/// Runs the task once, as soon as no timer task is due, after the deferred tasks queued before it.
inline constexpr Call<24, 14, Error(DeferredTask* task)> QueueDeferredTask;

/// Start-up and shut-down make these two calls. Tasks wait in their queues while the threads are stopped.
inline constexpr Call<29, 5, void()> StartServiceThreads;
/// Stops the threads that run timer and deferred tasks, between passes: the timer tasks due in a pass that is running
/// run, and so do the deferred tasks that are queued. Asked by a task's routine, it returns to the routine at once, and
/// that thread ends after the routine.
inline constexpr Call<29, 6, void()> StopServiceThreads;

// Queues.

/// Empties the queue and gives it a mutex, which is the answer.
inline constexpr Call<29, 31, void*(SynchronizedQueue* queue)> CreateSynchronizedQueue;
/// Closes the mutex, answering non-zero on success. The elements are not touched.
inline constexpr Call<29, 32, int32_t(SynchronizedQueue* queue)> DisposeSynchronizedQueue;
/// Appends an element, unless it is in the queue already.
inline constexpr Call<24, 19, void(void* element, SynchronizedQueue* queue)> EnqueueSynchronized;
/// kFailed when the element is not in the queue. Its own link stays as it is.
inline constexpr Call<24, 20, Error(void* element, SynchronizedQueue* queue)> DequeueSynchronized;

}  // namespace hvml
