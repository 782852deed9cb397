// Timer tasks and deferred tasks, and the two threads that run them. All of it is safe on any thread.
#pragma once

#include "hvml/tasks.h"

namespace hvml::core {

void InstallTimeTask(TimeTask* task);
void InstallExtendedTimeTask(TimeTask* task);
void ScheduleTimeTask(TimeTask* task, int32_t delay);
void RemoveTimeTask(TimeTask* task);

Error QueueDeferredTask(DeferredTask* task);
/// kFailed when the task is not queued: it may be running.
Error UnqueueDeferredTask(DeferredTask* task);

void StartServiceThreads();
void StopServiceThreads();

/// Drops whatever is still queued, without touching the records: they may be gone.
void StopOSServiceQueues();

}  // namespace hvml::core
