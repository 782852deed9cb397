#pragma once

#include <atomic>
#include <vector>

#include "core/critical_section.h"

namespace hvml::files {

/// Lets one transfer at a time use a fork. It has no owner and is not recursive: a queued transfer takes it on the
/// caller's thread and releases it on the I/O thread.
class ForkLock : Pinned {
 public:
  void Acquire();
  void Release() { busy_ = false; }

  /// Releases the lock and runs `routine`, which is then free to take it again.
  template <typename Routine>
  void ReleaseAndCall(Routine routine) {
    BeginCall();
    Release();
    routine();
    EndCall();
  }

  /// Waits until no other thread is inside such a routine.
  void AwaitRoutines();

  class [[nodiscard]] Guard : Pinned {
   public:
    explicit Guard(ForkLock& lock) : lock_(lock) { lock_.Acquire(); }
    ~Guard() { lock_.Release(); }

   private:
    ForkLock& lock_;
  };

 private:
  void BeginCall();
  void EndCall();
  bool IsOtherThreadCalling();

  std::atomic<bool> busy_ = false;
  CriticalSection callersGuard_;
  std::vector<DWORD> callers_;
};

}  // namespace hvml::files
