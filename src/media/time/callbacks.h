// Time callbacks and one-shot tasks, as hvml/time_bases.h and hvml/clocks.h describe them. Safe on any thread.
#pragma once

#include <optional>

#include "hvml/clocks.h"
#include "support/scope.h"

namespace hvml::media {

TimeCallback MakeTimeCallback(TimeBase base, uint16_t type);
void DisposeTimeCallback(TimeCallback callback);
uint16_t GetTimeCallbackType(TimeCallback callback);
TimeBase GetTimeCallbackTimeBase(TimeCallback callback);
Error ScheduleTimeCallback(TimeCallback callback, TimeCallbackRoutine* routine, Word refCon, int32_t param1,
                           int32_t param2, int32_t param3);
void CancelTimeCallback(TimeCallback callback);
/// It has fired and waits in the queue for its class to run.
bool TimeCallbackIsWaiting(TimeCallback callback);
/// It is armed and has not fired, also while its base has no clock to fire it.
bool TimeCallbackIsArmed(TimeCallback callback);

void FireTimeCallback(TimeCallback callback);
Error MarkTimeCallback(TimeCallback callback);
Error UnmarkTimeCallback(TimeCallback callback);
TimeCallback FirstMarkedTimeCallback(TimeBase base);
TimeCallback NextMarkedTimeCallback(TimeCallback callback);

/// Does nothing for a null process.
void RunDueTimeCallbacks(MediaProcessRecord* process, CallbackRun run);
/// Runs, or hands to their thread, the callbacks that would have run at once had they not fired during a TimeChange.
void RunPostponedCallbacks();

Error QueueMediaProcessTask(MediaProcessTask* task);
Error DequeueMediaProcessTask(MediaProcessTask* task);

/// Empties the queues without touching what is in them.
void DropWaitingCallbacks();

/// Callbacks that run together were due at one instant, so the sound that they start is to begin on one frame. While
/// they run, their thread holds starts: the sound manager queues what it is asked to start on that thread without
/// starting it, and starts it all with one call of `release` when the thread's outermost hold ends. Without a release
/// routine nothing is held.
void SetHeldStartsRelease(void (*release)());
/// Whether the calling thread holds starts.
bool StartsAreHeld();
/// The time that the callbacks of the calling thread's hold take for their instant, so that all of them go on from one
/// point however long those before them took: what `base` told the first to ask. None when the thread holds nothing.
std::optional<TimeRecord> TimeOfHeldInstant(TimeBase base);

class [[nodiscard]] HeldStarts : Pinned {
 public:
  HeldStarts();
  /// Releases them without the time lock, which the sound manager's lock comes before.
  ~HeldStarts();
};

}  // namespace hvml::media
