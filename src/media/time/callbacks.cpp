/*
 * Runs routines when the clock of a time base reports that their moment has come. Scheduling arms
 * a callback with the clock; firing either runs it at once or queues it, and the queue is later
 * emptied one class at a time. The queues and the list of holders are shared by all threads under
 * the time lock. That lock is given up while a routine runs, so pointers and positions taken
 * before a routine must be looked up again after it. The rest tells clocks about changes to a base
 * and moves callbacks from one clock to another.
 */
#include "media/time/callbacks.h"

#include <windows.h>

#include <array>

#include "core/handles.h"
#include "core/memory/memory.h"
#include "core/tasks/tasks.h"
#include "media/layer/globals.h"
#include "media/time/time_base_record.h"
#include "media/time/time_bases.h"
#include "media/time/time_lock.h"

namespace hvml::media {
namespace {

using Callback = TimeCallbackRecord;
using State = Callback::State;

/// A routine that is running. Its callback may be gone already.
struct Run {
  // Compared but not followed, since the callback may be disposed of while its routine runs.
  const Callback* callback;
  DWORD thread;

  friend bool operator==(Run, Run) = default;
};

void RunDeferredClass(void*);

struct Queues {
  std::vector<Callback*> fired;
  std::vector<MediaProcessTask*> tasks;
  std::vector<Run> running;
  bool postponed = false;  ///< A callback that is not of the normal class fired during the change in progress.
} gQueues;

DeferredTask gDeferredRun = {.routine = RunDeferredClass};

/// Under the time lock.
struct Holder {
  // There is one entry per thread: `depth` counts its nested holds, and `instant` is empty until
  // the time is first asked for.
  DWORD thread;
  int depth;
  std::optional<TimeRecord> instant;
};
std::vector<Holder> gHolders;
void (*gReleaseHeldStarts)() = nullptr;

// The pointer leads into a vector, so it is good only until the lock is given up or a holder is
// added or removed.
Holder* HolderOf(DWORD thread) {
  const auto found = std::ranges::find(gHolders, thread, &Holder::thread);
  return found == gHolders.end() ? nullptr : &*found;
}

// A callback is known by two records, its own and the one its clock made. The owner of both is the
// callback's own record, so callers may pass either.
Callback* OwnerOf(TimeCallback either) { return either ? static_cast<Callback*>(either->owner) : nullptr; }

bool HasFired(const Callback& callback) {
  return callback.state == State::kFired || callback.state == State::kFiredAndChosen;
}

Callback* FindFired(auto matches) {
  const auto found = std::find_if(gQueues.fired.begin(), gQueues.fired.end(), matches);
  return found == gQueues.fired.end() ? nullptr : *found;
}

void Disarm(Callback& callback) {
  if (callback.state == State::kDisposing) return;
  if (HasFired(callback)) std::erase(gQueues.fired, &callback);
  // The state is changed before the clock is told, and the clock is told only if it still had the
  // callback armed.
  if (std::exchange(callback.state, State::kIdle) == State::kArmed) {
    ClockCancelCallback(callback.clock, callback.clockRecord);
  }
}

Error Arm(Callback& callback) {
  // Armed first: the clock may find it due straight away.
  callback.state = State::kArmed;
  const auto& [first, second, third] = callback.parameters;
  const Error outcome = ClockArmCallback(callback.clock, callback.clockRecord, first, second, third);
  // If the clock fired the callback during the call, its state has moved on and must not be set
  // back to idle.
  if (Failed(outcome) && callback.state == State::kArmed) callback.state = State::kIdle;
  return outcome;
}

/// False if the base has no clock, or the clock refuses.
bool AttachToClock(Callback& callback) {
  const ComponentInstance clock = callback.base->Root().clock;
  const TimeCallback record = ClockNewCallback(clock, callback.base, callback.type);
  // A component call can answer with an error code where a pointer is expected, so the answer is
  // compared with both codes before it is used as a record.
  const Word answer = ToWords(record);
  if (!record || answer == ToWords(Error::kBadInstance) || answer == ToWords(Error::kBadSelector)) return false;

  callback.clock = clock;
  callback.clockRecord = record;
  record->owner = &callback;
  record->clockRecord = record;
  return true;
}

void DetachFromClock(Callback& callback) {
  if (callback.clockRecord) ClockDisposeCallback(callback.clock, callback.clockRecord);
  callback.clock = ComponentId::kNone;
  callback.clockRecord = nullptr;
  // The mark goes with the clock's record; a new clock has to set it again.
  callback.marked = false;
}

void RunRoutine(Callback& callback) {
  const Run run = {&callback, GetCurrentThreadId()};
  // Taken while the lock is held. The routine may dispose of its own callback, so nothing after
  // the call touches `callback`.
  TimeCallbackRoutine* routine = callback.routine;
  const Word refCon = callback.refCon;

  gQueues.running.push_back(run);
  {
    TimeUnlock unlock;
    routine(&callback, refCon);
  }
  const auto entry = std::find(gQueues.running.begin(), gQueues.running.end(), run);
  // The entry may be gone, because DropWaitingCallbacks empties the queues even while routines
  // run.
  if (entry != gQueues.running.end()) gQueues.running.erase(entry);
}

void WaitForRoutine(const Callback& callback) {
  // Runs on the calling thread do not count; a routine that disposes of its own callback would
  // otherwise wait for itself forever.
  const auto runsElsewhere = [&](Run run) { return run.callback == &callback && run.thread != GetCurrentThreadId(); };
  while (std::any_of(gQueues.running.begin(), gQueues.running.end(), runsElsewhere)) {
    // The other thread needs the lock to take its entry off the list, so it is released for each
    // pause.
    TimeUnlock unlock;
    Sleep(1);
  }
}

/// Runs those that have fired by now. One that fires again meanwhile waits for the next run. Those that another thread
/// chose are left to it, since they run together with the others it chose.
void RunClass(uint16_t callbackClass) {
  std::vector<Callback*> chosen;
  for (Callback* callback : gQueues.fired) {
    if (callback->Class() != callbackClass || callback->state != State::kFired) continue;
    callback->state = State::kFiredAndChosen;
    chosen.push_back(callback);
  }
  if (chosen.empty()) return;
  // Starts made by these routines are held until the last one has returned, so that they take
  // effect together.
  const HeldStarts together;
  for (Callback* callback : chosen) {
    // While a routine ran, the others may have been cancelled or disposed of.
    if (std::ranges::find(gQueues.fired, callback) == gQueues.fired.end()) continue;
    // One that was cancelled, scheduled again and fired in the meantime is back at kFired and is
    // left for the next run.
    if (callback->state != State::kFiredAndChosen) continue;
    // Takes it off the queue and makes it idle before the routine runs, so that the routine can
    // schedule it again.
    Disarm(*callback);
    RunRoutine(*callback);
  }
}

void RunInterruptClass() {
  const bool deferredWaits = FindFired([](Callback* callback) { return callback->Class() == kCallbackDeferred; });
  RunClass(kCallbackInterrupt);
  // The deferred class is not run here but handed to a deferred task, which calls
  // RunDeferredClass.
  if (deferredWaits) core::QueueDeferredTask(&gDeferredRun);
}

void RunDeferredClass(void*) {
  TimeLock lock;
  RunClass(kCallbackDeferred);
}

void RunProcessTasks() {
  while (!gQueues.tasks.empty()) {
    MediaProcessTask* task = gQueues.tasks.front();
    // Removed before it runs, so a task may queue itself again; the loop goes on until the queue
    // is empty, so it then runs in the same pass.
    gQueues.tasks.erase(gQueues.tasks.begin());
    TimeUnlock unlock;
    if (task->routine) task->routine(task);
  }
}

Error SetMark(TimeCallback either, bool marked) {
  TimeLock lock;
  if (Callback* callback = OwnerOf(either)) callback->marked = marked;
  return Error::kNone;
}

TimeCallback FirstMarkedIn(auto first, auto last) {
  const auto found = std::find_if(first, last, [](Callback* callback) { return callback->marked; });
  // Returns the clock's own record, the one it was given when it made the callback, not the owner.
  return found == last ? nullptr : (*found)->clockRecord;
}

/// By index, since a clock may make or dispose of callbacks of its own when it is told.
void ForEachWishing(TimeBaseRecord& base, ClockWishes wish, auto tell) {
  for (size_t i = 0; i < base.callbacks.size(); ++i) {
    const Callback& callback = *base.callbacks[i];
    if (callback.marked && callback.clockRecord && (callback.clockRecord->wishes & wish)) tell(callback);
  }
}

}  // namespace

TimeCallback MakeTimeCallback(TimeBase base, uint16_t type) {
  // If the clock refuses below, this owner disposes of the record on the way out.
  OwnedObject<Callback> callback(base ? NewObject<Callback>() : nullptr);
  if (!callback) return nullptr;
  Callback& record = *callback.Get();
  record.owner = &record;
  record.base = base;
  record.type = type;

  TimeLock lock;
  if (!AttachToClock(record)) return nullptr;
  base->callbacks.push_back(&record);
  return callback.Take();
}

void DisposeTimeCallback(TimeCallback either) {
  TimeLock lock;
  // A callback goes with its time base, which may have been destroyed first without its maker being told.
  Callback* callback = memory::IsLivePointer(either) ? OwnerOf(either) : nullptr;
  if (!callback || callback->state == State::kDisposing) return;
  Disarm(*callback);
  // Disarm ignores a callback in this state, so it has to come first. The state also turns away a
  // second disposal while WaitForRoutine gives up the lock.
  callback->state = State::kDisposing;
  std::erase(callback->base->callbacks, callback);
  DetachFromClock(*callback);
  if (callback->Class() != kCallbackNormal) WaitForRoutine(*callback);
  DisposeObject(callback);
}

uint16_t GetTimeCallbackType(TimeCallback callback) { return callback ? OwnerOf(callback)->type : 0; }
TimeBase GetTimeCallbackTimeBase(TimeCallback callback) { return callback ? OwnerOf(callback)->base : nullptr; }

Error ScheduleTimeCallback(TimeCallback either, TimeCallbackRoutine* routine, Word refCon, int32_t param1,
                           int32_t param2, int32_t param3) {
  // A callback that proves due while it is being armed is queued rather than run inside this
  // function.
  TimeChange change;
  Callback* callback = OwnerOf(either);
  // One that is armed or waiting to run has to be cancelled before it can be scheduled anew.
  if (!callback || !routine || callback->state != State::kIdle) return Error::kBadParameter;
  callback->routine = routine;
  callback->refCon = refCon;
  // Kept in the record so that AttachClockCallbacks can arm the callback again with another clock.
  std::ranges::copy(std::array{param1, param2, param3}, callback->parameters);
  return Arm(*callback);
}

void CancelTimeCallback(TimeCallback either) {
  TimeLock lock;
  if (Callback* callback = OwnerOf(either)) Disarm(*callback);
}

bool TimeCallbackIsWaiting(TimeCallback either) {
  TimeLock lock;
  const Callback* callback = OwnerOf(either);
  return callback && HasFired(*callback);
}

bool TimeCallbackIsArmed(TimeCallback either) {
  TimeLock lock;
  const Callback* callback = OwnerOf(either);
  return callback && (callback->state == State::kArmed || callback->state == State::kAwaitingClock);
}

void FireTimeCallback(TimeCallback either) {
  TimeLock lock;
  Callback* callback = OwnerOf(either);
  // Scheduling is good for one firing; a second report finds the callback idle or queued and does
  // nothing.
  if (!callback || callback->state != State::kArmed) return;
  Disarm(*callback);

  const bool urgent = callback->type & kCallbackInterrupt;
  if (urgent && !TimeChange::InProgress()) return RunRoutine(*callback);
  callback->state = State::kFired;
  gQueues.fired.push_back(callback);
  // Adds to the flag instead of setting it, so a normal callback that fires later does not clear
  // it.
  gQueues.postponed |= urgent;
}

Error MarkTimeCallback(TimeCallback callback) { return SetMark(callback, true); }
Error UnmarkTimeCallback(TimeCallback callback) { return SetMark(callback, false); }

TimeCallback FirstMarkedTimeCallback(TimeBase base) {
  TimeLock lock;
  return base ? FirstMarkedIn(base->callbacks.begin(), base->callbacks.end()) : nullptr;
}

TimeCallback NextMarkedTimeCallback(TimeCallback either) {
  TimeLock lock;
  Callback* callback = OwnerOf(either);
  if (!callback) return nullptr;
  const std::vector<Callback*>& all = callback->base->callbacks;
  const auto place = std::find(all.begin(), all.end(), callback);
  return place == all.end() ? nullptr : FirstMarkedIn(place + 1, all.end());
}

void RunDueTimeCallbacks(MediaProcessRecord* process, CallbackRun run) {
  if (!process) return;
  TimeLock lock;
  switch (run) {
    // Tasks go first, so a normal callback that fires while they run is still caught by this pass.
    case CallbackRun::kNormal: RunProcessTasks(); return RunClass(kCallbackNormal);
    case CallbackRun::kInterrupt: return RunInterruptClass();
    case CallbackRun::kDeferred: return RunClass(kCallbackDeferred);
  }
}

void RunPostponedCallbacks() {
  // Cleared before the run, so that a change made by a routine can set it again for another run.
  if (std::exchange(gQueues.postponed, false)) RunInterruptClass();
}

Error QueueMediaProcessTask(MediaProcessTask* task) {
  if (!task) return Error::kBadParameter;
  if (!CurrentProcessRecord()) return Error::kMoviesNotStarted;
  TimeLock lock;
  // Queuing a task twice leaves one entry and is no error. Only the pointer is kept, so the task
  // has to stay alive until it is run or dequeued.
  if (std::ranges::find(gQueues.tasks, task) == gQueues.tasks.end()) gQueues.tasks.push_back(task);
  return Error::kNone;
}

Error DequeueMediaProcessTask(MediaProcessTask* task) {
  if (!task) return Error::kBadParameter;
  if (!CurrentProcessRecord()) return Error::kMoviesNotStarted;
  TimeLock lock;
  std::erase(gQueues.tasks, task);
  return Error::kNone;
}

void DropWaitingCallbacks() {
  TimeLock lock;
  gQueues = {};
}

void SetHeldStartsRelease(void (*release)()) {
  TimeLock lock;
  gReleaseHeldStarts = release;
}

bool StartsAreHeld() {
  TimeLock lock;
  return gReleaseHeldStarts && HolderOf(GetCurrentThreadId());
}

std::optional<TimeRecord> TimeOfHeldInstant(TimeBase base) {
  TimeLock lock;
  // Asked again after each step rather than kept, since reading the time can invalidate the
  // pointer.
  const auto held = [] { return gReleaseHeldStarts ? HolderOf(GetCurrentThreadId()) : nullptr; };
  if (!held()) return std::nullopt;
  if (!held()->instant) {
    // Reading may run callbacks, and another thread's hold may come or go meanwhile.
    TimeRecord now = {};
    ReadTimeBaseTime(base, 0, &now);
    // The first reading stands for the whole hold: if it gave 100, a start asked for at 105 still
    // gets 100.
    if (Holder* holder = held(); holder && !holder->instant) holder->instant = now;
  }
  const Holder* holder = held();
  return holder ? holder->instant : std::nullopt;
}

HeldStarts::HeldStarts() {
  TimeLock lock;
  if (Holder* holder = HolderOf(GetCurrentThreadId())) {
    ++holder->depth;
  } else {
    gHolders.push_back({GetCurrentThreadId(), 1});
  }
}

HeldStarts::~HeldStarts() {
  TimeLock lock;
  // Not tested for null, so a HeldStarts must end on the thread that began it.
  Holder* holder = HolderOf(GetCurrentThreadId());
  if (--holder->depth > 0) return;
  // The holder goes before the release is called, so that starts made by the release are not held
  // in turn.
  std::erase_if(gHolders, [](const Holder& each) { return each.depth == 0; });
  if (void (*release)() = gReleaseHeldStarts) {
    TimeUnlock unlock;
    release();
  }
}

void NotifyRateChange(TimeBaseRecord& base) {
  ForEachWishing(base, kWantsRateChanges, [](const Callback& c) { ClockRateChanged(c.clock, c.clockRecord); });
  for (const TimeBase slave : base.slaves) NotifyRateChange(*slave);
}

namespace {

void TellTimeChanged(TimeBaseRecord& base, bool waitsForJump) {
  ForEachWishing(base, kWantsTimeChanges, [=](const Callback& c) {
    // Lets the two kinds be told in separate passes: those that wait for a jump, and all others.
    if ((c.Kind() == kCallbackAtTimeJump) == waitsForJump) ClockTimeChanged(c.clock, c.clockRecord);
  });
}

}  // namespace

void NotifyTimeJump(TimeBaseRecord& base) {
  ++base.jumps;
  // Those that wait for a jump go first, so that they run before any that the jump makes due.
  TellTimeChanged(base, true);
  TellTimeChanged(base, false);
  for (const TimeBase slave : base.slaves) NotifyTimeJump(*slave);
}

void NotifyTimingChange(TimeBaseRecord& base) {
  // Time has not jumped here, so callbacks that wait for a jump are not told.
  TellTimeChanged(base, false);
  for (const TimeBase slave : base.slaves) NotifyTimingChange(*slave);
}

void NotifyBoundsChange(TimeBaseRecord& base, bool startChanged, bool stopChanged) {
  // Unlike the other notices, this one is not passed on to slaves.
  ForEachWishing(base, kWantsStartStopChanges,
                 [=](const Callback& c) { ClockStartStopChanged(c.clock, c.clockRecord, startChanged, stopChanged); });
}

void DetachClockCallbacks(TimeBaseRecord& base) {
  for (Callback* callback : base.callbacks) {
    if (callback->state == State::kArmed) {
      Disarm(*callback);
      // Set after Disarm, which leaves the callback idle. It marks those that AttachClockCallbacks
      // must arm again; one that has fired already stays queued.
      callback->state = State::kAwaitingClock;
    }
    DetachFromClock(*callback);
  }
  for (const TimeBase slave : base.slaves) DetachClockCallbacks(*slave);
}

void AttachClockCallbacks(TimeBaseRecord& base) {
  for (Callback* callback : base.callbacks) {
    // If the new clock refuses, the callback goes on waiting and is tried again at the next
    // attachment.
    if (AttachToClock(*callback) && callback->state == State::kAwaitingClock) Arm(*callback);
  }
  for (const TimeBase slave : base.slaves) AttachClockCallbacks(*slave);
}

}  // namespace hvml::media
