// The API lock: one per process, recursive per thread. Exempt threads pass it without taking it. A thread that ends
// while it holds the lock, or while it has dropped it, is forgotten, and the next thread that waits takes the lock
// over.
#pragma once

#include <cstdint>

#include "support/scope.h"

namespace hvml::core {

void EnterGlobalLock();
/// Does nothing on a thread that does not own the lock.
void LeaveGlobalLock();
/// False on an exempt thread, even inside a call.
bool HoldsGlobalLock();

/// On the owning thread, gives the lock up for a millisecond, however deeply it is held.
void YieldGlobalLock();

void GlobalLockDrop();
void GlobalLockRetake();

int32_t LockExemptThreadAdd(uint32_t threadId, uint32_t unused = 0);
int32_t LockExemptThreadRemove(uint32_t threadId, uint32_t unused = 0);

/// Holds the lock in code that Windows calls, rather than the dispatcher: window procedures and hooks.
class [[nodiscard]] GlobalLockScope : Pinned {
 public:
  GlobalLockScope() { EnterGlobalLock(); }
  ~GlobalLockScope() { LeaveGlobalLock(); }
};

}  // namespace hvml::core
