#include "core/dispatch/api_lock.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <utility>

#include "core/critical_section.h"

namespace hvml::core {
namespace {

/// How often a thread that waits for the lock looks whether its owner has ended.
constexpr DWORD kOwnerCheckMilliseconds = 10;

/// A few threads. It has a guard of its own, which is never held while waiting for the lock.
class ThreadSet {
 public:
  /// False when the set is full.
  bool Add(DWORD thread) {
    CriticalSection::Guard guard(guard_);
    if (Find(thread)) return true;
    if (count_ == threads_.size()) return false;
    threads_[count_++] = thread;
    return true;
  }

  bool Remove(DWORD thread) {
    if (count_ == 0) return false;
    CriticalSection::Guard guard(guard_);
    DWORD* found = Find(thread);
    if (!found) return false;
    *found = threads_[--count_];
    return true;
  }

  bool Has(DWORD thread) {
    if (count_ == 0) return false;
    CriticalSection::Guard guard(guard_);
    return Find(thread) != nullptr;
  }

 private:
  DWORD* Find(DWORD thread) {
    DWORD* end = threads_.data() + count_;
    DWORD* found = std::find(threads_.data(), end, thread);
    return found == end ? nullptr : found;
  }

  CriticalSection guard_;
  std::array<DWORD, 256> threads_;
  std::atomic<size_t> count_ = 0;
};

ThreadSet gExemptThreads;

/// What the lock knows of a thread that has come in. The record holds a handle of the thread, by which a thread that
/// waits for the lock learns that its owner has ended; and while that handle is open, the system gives the thread's
/// id to no other thread. Once the thread has ended, the record is used again.
struct ThreadRecord {
  DWORD thread = 0;  ///< 0 while the record is free.
  HANDLE handle = nullptr;
  /// The nesting that the thread resumes when it takes back a lock that it dropped; 0 when it dropped none.
  int keptNesting = 0;
  ThreadRecord* next = nullptr;
};

/// The records, and the lock's word: the owner's record, or 0 while the lock is free; kContended is set in it while
/// another thread may be waiting, so that the owner's release wakes one. It lives as long as the module, so that
/// start-up and shut-down are ordinary locked calls.
class ThreadRegistry : Pinned {
 public:
  static constexpr uintptr_t kContended = 1;

  std::atomic<uintptr_t> word = 0;
  /// Wakes one waiting thread when an owner that was contended lets go.
  const HANDLE letGo = CreateEventA(nullptr, FALSE, FALSE, nullptr);

  ~ThreadRegistry() {
    while (ThreadRecord* record = records_) {
      records_ = record->next;
      if (record->handle) CloseHandle(record->handle);
      delete record;
    }
    if (letGo) CloseHandle(letGo);
    TlsFree(slot_);
  }

  static uintptr_t WordOf(ThreadRecord& record) { return reinterpret_cast<uintptr_t>(&record); }
  static ThreadRecord* OwnerIn(uintptr_t value) { return reinterpret_cast<ThreadRecord*>(value & ~kContended); }

  /// The record of the calling thread, made when it first comes in.
  ThreadRecord& Current(DWORD thread) {
    // Asking for a thread's slot clears the last error, which belongs to the caller.
    const DWORD error = GetLastError();
    auto* record = static_cast<ThreadRecord*>(TlsGetValue(slot_));
    SetLastError(error);
    return record ? *record : Register(thread, error);
  }

  /// Takes the lock from an owner that has ended, for `taker`, and forgets that owner. False while the owner runs.
  bool TakeOverFromEnded(ThreadRecord& taker) {
    CriticalSection::Guard guard(guard_);
    uintptr_t seen = word.load();
    ThreadRecord* owner = OwnerIn(seen);
    if (!owner || !HasEnded(*owner) || !word.compare_exchange_strong(seen, WordOf(taker) | kContended)) return false;
    Forget(*owner);
    return true;
  }

  /// Forgets every thread that has ended, but an owner, which a waiting thread takes the lock from.
  void ForgetEnded() {
    CriticalSection::Guard guard(guard_);
    ForgetEndedGuarded();
  }

 private:
  static bool HasEnded(const ThreadRecord& record) {
    return record.handle && WaitForSingleObject(record.handle, 0) == WAIT_OBJECT_0;
  }

  ThreadRecord& Register(DWORD thread, DWORD error) {
    CriticalSection::Guard guard(guard_);
    // Found only when the thread's slot could not be had: a record that holds its thread's handle holds its id.
    ThreadRecord* record = records_;
    while (record && !(record->thread == thread && record->handle)) record = record->next;
    if (record) return *record;

    record = Free();
    if (!record) {
      ForgetEndedGuarded();
      record = Free();
    }
    if (!record) records_ = record = new ThreadRecord{.next = records_};
    record->thread = thread;
    if (!DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &record->handle, SYNCHRONIZE,
                         FALSE, 0)) {
      // The thread is not taken over if it ends inside a call, and its record is never used again.
      record->handle = nullptr;
    }
    TlsSetValue(slot_, record);
    SetLastError(error);
    return *record;
  }

  ThreadRecord* Free() const {
    ThreadRecord* record = records_;
    while (record && record->thread != 0) record = record->next;
    return record;
  }

  void ForgetEndedGuarded() {
    ThreadRecord* owner = OwnerIn(word.load());
    for (ThreadRecord* record = records_; record; record = record->next) {
      if (record != owner && record->thread != 0 && HasEnded(*record)) Forget(*record);
    }
  }

  /// Once its thread has ended, and before its handle is closed and the id may be given again.
  static void Forget(ThreadRecord& record) {
    gExemptThreads.Remove(record.thread);
    CloseHandle(record.handle);
    record = {.next = record.next};
  }

  /// Never held while waiting for the lock.
  CriticalSection guard_;
  ThreadRecord* records_ = nullptr;
  const DWORD slot_ = TlsAlloc();
};

ThreadRegistry gThreads;

/// The owner's thread id, by which a thread knows cheaply that it owns the lock.
std::atomic<DWORD> gOwner = 0;
int gNesting = 0;

bool Owns(DWORD thread) { return gOwner.load(std::memory_order_relaxed) == thread; }

/// False when the time to look at the owner has come.
bool WokenByRelease() {
  if (gThreads.letGo) return WaitForSingleObject(gThreads.letGo, kOwnerCheckMilliseconds) == WAIT_OBJECT_0;
  Sleep(1);
  return false;
}

void WaitForLock(ThreadRecord& me) {
  for (;;) {
    uintptr_t seen = gThreads.word.load();
    if (seen == 0) {
      // Others may still wait, so the next release must wake one.
      if (gThreads.word.compare_exchange_weak(seen, ThreadRegistry::WordOf(me) | ThreadRegistry::kContended)) return;
    } else if ((seen & ThreadRegistry::kContended) ||
               gThreads.word.compare_exchange_weak(seen, seen | ThreadRegistry::kContended)) {
      if (!WokenByRelease() && gThreads.TakeOverFromEnded(me)) return;
    }
  }
}

void Acquire(ThreadRecord& me) {
  uintptr_t free = 0;
  if (!gThreads.word.compare_exchange_strong(free, ThreadRegistry::WordOf(me))) WaitForLock(me);
  gOwner.store(me.thread, std::memory_order_relaxed);
  gNesting = std::exchange(me.keptNesting, 0);
}

void Release() {
  gOwner.store(0, std::memory_order_relaxed);
  if ((gThreads.word.exchange(0) & ThreadRegistry::kContended) && gThreads.letGo) SetEvent(gThreads.letGo);
}

}  // namespace

void EnterGlobalLock() {
  const DWORD thread = GetCurrentThreadId();
  if (!Owns(thread)) {
    // Exempt threads have records too, so that their exemption is forgotten when they end.
    ThreadRecord& me = gThreads.Current(thread);
    if (gExemptThreads.Has(thread)) return;
    Acquire(me);
  }
  ++gNesting;
}

void LeaveGlobalLock() {
  if (Owns(GetCurrentThreadId()) && --gNesting == 0) Release();
}

bool HoldsGlobalLock() { return Owns(GetCurrentThreadId()); }

void GlobalLockDrop() {
  if (!Owns(GetCurrentThreadId())) return;
  ThreadRegistry::OwnerIn(gThreads.word.load())->keptNesting = gNesting;
  Release();
}

void GlobalLockRetake() {
  const DWORD thread = GetCurrentThreadId();
  if (Owns(thread)) return;
  ThreadRecord& me = gThreads.Current(thread);
  if (me.keptNesting > 0) Acquire(me);
}

void YieldGlobalLock() {
  if (!Owns(GetCurrentThreadId())) return;
  GlobalLockDrop();
  SleepEx(1, TRUE);
  GlobalLockRetake();
}

int32_t LockExemptThreadAdd(uint32_t threadId, uint32_t) {
  if (gExemptThreads.Add(threadId)) return 0;
  // The set may be full of threads that have ended.
  gThreads.ForgetEnded();
  return gExemptThreads.Add(threadId) ? 0 : -1;
}

int32_t LockExemptThreadRemove(uint32_t threadId, uint32_t) { return gExemptThreads.Remove(threadId) ? 0 : -1; }

}  // namespace hvml::core
