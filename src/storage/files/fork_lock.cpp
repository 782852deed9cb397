#include "storage/files/fork_lock.h"

#include <algorithm>

#include "storage/files/io_service.h"

namespace hvml::files {
namespace {

/// A sleep of no length yields only to threads of the same priority, so after these few looks a waiter really sleeps.
constexpr int kLooksBeforeSleeping = 64;

template <typename Condition>
void WaitUntil(Condition condition) {
  for (int looks = 0; !condition(); looks = std::min(looks + 1, kLooksBeforeSleeping)) {
    // A completion routine may be waiting for a transfer that only its own thread can perform.
    if (!ServeRequestIfOnIoThread()) SleepEx(looks < kLooksBeforeSleeping ? 0 : 1, TRUE);
  }
}

}  // namespace

void ForkLock::Acquire() {
  WaitUntil([this] { return !busy_.exchange(true); });
}

void ForkLock::AwaitRoutines() {
  WaitUntil([this] { return !IsOtherThreadCalling(); });
}

void ForkLock::BeginCall() {
  CriticalSection::Guard guard(callersGuard_);
  callers_.push_back(GetCurrentThreadId());
}

void ForkLock::EndCall() {
  CriticalSection::Guard guard(callersGuard_);
  callers_.erase(std::ranges::find(callers_, GetCurrentThreadId()));
}

bool ForkLock::IsOtherThreadCalling() {
  CriticalSection::Guard guard(callersGuard_);
  return std::ranges::any_of(callers_, [](DWORD thread) { return thread != GetCurrentThreadId(); });
}

}  // namespace hvml::files
