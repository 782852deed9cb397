#pragma once

#include <windows.h>

#include <atomic>

#include "hvml/errors.h"
#include "support/scope.h"

namespace hvml::core {

/// A background thread of the library. It is exempt from the API lock for the whole of its life, so it can be stopped
/// from inside a call. Its owner must stop it.
///
///   void Feed(ServiceThread& thread, void* device) {
///     while (thread.Wait(kPeriod)) FillBuffers(device);
///   }
class ServiceThread : Pinned {
 public:
  using Routine = void(ServiceThread& thread, void* context);

  /// Does nothing when the thread is running already; kFailed when it cannot be made.
  Error Start(Routine* routine, int priority, void* context = nullptr);

  /// Asks the routine to return and waits for that; after five seconds, ends the thread by force.
  void Stop();

  /// Asks the routine to return, and does not wait: for the thread itself, whose routine goes on until it looks. The
  /// next Start or Stop waits for the thread to end; a Start on the thread before then has it go on instead.
  void StopSoon();

  bool Running() const { return thread_ != nullptr; }
  bool IsCurrent() const { return id_ == GetCurrentThreadId(); }

  /// Ends the current or the next Wait. Safe on any thread, whether or not this one runs.
  void Wake();

  /// The auto-reset event behind Wake, for a device to signal. It lasts from the first Start to destruction.
  HANDLE WakeEvent() const { return wakeEvent_; }

  // For the routine.

  /// Sleeps until woken or for this long. False when the routine should return.
  bool Wait(DWORD milliseconds = INFINITE);
  bool Stopping() const { return stopping_; }

  ~ServiceThread();

 private:
  static DWORD WINAPI Run(void* self);
  void Join();

  Routine* routine_ = nullptr;
  void* context_ = nullptr;
  HANDLE thread_ = nullptr;
  DWORD id_ = 0;
  std::atomic<HANDLE> wakeEvent_ = nullptr;
  std::atomic<bool> stopping_ = false;
};

}  // namespace hvml::core
