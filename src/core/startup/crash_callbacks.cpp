#include "core/startup/crash_callbacks.h"

#include "core/critical_section.h"
#include "support/buffer.h"

namespace hvml::core {
namespace {

DWORD gStartupThreadId = 0;
LPTOP_LEVEL_EXCEPTION_FILTER gPreviousCrashFilter = nullptr;

CriticalSection gGuard;
Buffer<CrashCallback*> gCallbacks;  // Oldest first.

LONG WINAPI CrashExceptionFilter(EXCEPTION_POINTERS* exception) {
  if (gPreviousCrashFilter && gPreviousCrashFilter(exception) == EXCEPTION_CONTINUE_EXECUTION) {
    return EXCEPTION_CONTINUE_EXECUTION;
  }
  if (GetCurrentThreadId() == gStartupThreadId) RunCrashCallbacks();
  return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void InstallCrashFilterForThread() {
  gStartupThreadId = GetCurrentThreadId();
  const LPTOP_LEVEL_EXCEPTION_FILTER previous = SetUnhandledExceptionFilter(CrashExceptionFilter);
  // After a failed start-up the filter is ours already, and must not end up calling itself.
  if (previous != CrashExceptionFilter) gPreviousCrashFilter = previous;
}

void RestorePreviousCrashFilter() { SetUnhandledExceptionFilter(gPreviousCrashFilter); }

void AddCrashCallback(CrashCallback* routine) {
  CriticalSection::Guard guard(gGuard);
  if (routine) static_cast<void>(gCallbacks.Push(routine));
}

void RemoveCrashCallback(CrashCallback* routine) {
  CriticalSection::Guard guard(gGuard);
  for (size_t i = gCallbacks.size(); i-- > 0;) {
    if (gCallbacks[i] == routine) return gCallbacks.Erase(i);
  }
}

void RunCrashCallbacks() {
  CriticalSection::Guard guard(gGuard);
  while (!gCallbacks.empty()) {
    // Unlink first: the routine may remove its own registration.
    CrashCallback* routine = gCallbacks.back();
    gCallbacks.Truncate(gCallbacks.size() - 1);
    routine();
  }
}

void ForgetCrashCallbacks() {
  CriticalSection::Guard guard(gGuard);
  gCallbacks = {};
}

}  // namespace hvml::core
