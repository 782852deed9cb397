#include "core/dispatch/api_lock.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <optional>

#include "core/critical_section.h"

namespace hvml::core {
namespace {

/// A few threads, each with a number. It has a guard of its own, which is never held while waiting for the lock.
class ThreadTable {
 public:
  /// False when the table is full.
  bool Put(DWORD thread, int value = 0) {
    CriticalSection::Guard guard(guard_);
    Entry* entry = Find(thread);
    if (!entry && count_ == entries_.size()) return false;
    *(entry ? entry : &entries_[count_++]) = {thread, value};
    return true;
  }

  std::optional<int> Take(DWORD thread) {
    if (count_ == 0) return std::nullopt;
    CriticalSection::Guard guard(guard_);
    Entry* entry = Find(thread);
    if (!entry) return std::nullopt;
    return std::exchange(*entry, entries_[--count_]).value;
  }

  bool Has(DWORD thread) {
    if (count_ == 0) return false;
    CriticalSection::Guard guard(guard_);
    return Find(thread) != nullptr;
  }

 private:
  struct Entry {
    DWORD thread;
    int value;
  };

  Entry* Find(DWORD thread) {
    Entry* end = entries_.data() + count_;
    Entry* entry = std::find_if(entries_.data(), end, [thread](const Entry& e) { return e.thread == thread; });
    return entry == end ? nullptr : entry;
  }

  CriticalSection guard_;
  std::array<Entry, 256> entries_;
  std::atomic<size_t> count_ = 0;
};

/// Entered once by the owner, however deeply it nests. It lives as long as the module, so that start-up and
/// shut-down are ordinary locked calls.
CriticalSection gSection;
std::atomic<DWORD> gOwner = 0;
int gNesting = 0;

ThreadTable gExemptThreads;
/// The threads that have dropped the lock, each with the nesting that it will resume.
ThreadTable gDroppedLevels;

bool Owns(DWORD thread) { return gOwner.load(std::memory_order_relaxed) == thread; }

void Acquire(DWORD thread) {
  gSection.Enter();
  gOwner.store(thread, std::memory_order_relaxed);
  gNesting = gDroppedLevels.Take(thread).value_or(0);
}

void Release() {
  gOwner.store(0, std::memory_order_relaxed);
  gSection.Leave();
}

}  // namespace

void EnterGlobalLock() {
  const DWORD thread = GetCurrentThreadId();
  if (!Owns(thread)) {
    if (gExemptThreads.Has(thread)) return;
    Acquire(thread);
  }
  ++gNesting;
}

void LeaveGlobalLock() {
  if (Owns(GetCurrentThreadId()) && --gNesting == 0) Release();
}

bool HoldsGlobalLock() { return Owns(GetCurrentThreadId()); }

void GlobalLockDrop() {
  const DWORD thread = GetCurrentThreadId();
  // A thread whose nesting cannot be recorded keeps the lock.
  if (Owns(thread) && gDroppedLevels.Put(thread, gNesting)) Release();
}

void GlobalLockRetake() {
  const DWORD thread = GetCurrentThreadId();
  if (gDroppedLevels.Has(thread)) Acquire(thread);
}

void YieldGlobalLock() {
  if (!Owns(GetCurrentThreadId())) return;
  GlobalLockDrop();
  SleepEx(1, TRUE);
  GlobalLockRetake();
}

int32_t LockExemptThreadAdd(uint32_t threadId, uint32_t) { return gExemptThreads.Put(threadId) ? 0 : -1; }

int32_t LockExemptThreadRemove(uint32_t threadId, uint32_t) { return gExemptThreads.Take(threadId) ? 0 : -1; }

}  // namespace hvml::core
