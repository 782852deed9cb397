#include <windows.h>

#include "core/dispatch/api_lock.h"
#include "core/dispatch/serve.h"
#include "core/startup/crash_callbacks.h"
#include "core/startup/startup.h"

namespace hvml {
namespace {

void SleepAlertably() { SleepEx(0, TRUE); }

constexpr Row kRows[] = {
    Serve<InitializeMediaLayer, core::InitializeMediaLayer>,
    Serve<TerminateMediaLayer, core::TerminateMediaLayer>,
    Serve<AddCrashCallback, core::AddCrashCallback>,
    Serve<RemoveCrashCallback, core::RemoveCrashCallback>,
    Serve<GlobalLockDrop, core::GlobalLockDrop, Wrapper::kUnlocked>,
    Serve<GlobalLockRetake, core::GlobalLockRetake, Wrapper::kUnlocked>,
    Serve<YieldToSystem, SleepAlertably, Wrapper::kUnlocked>,
    Serve<LockExemptThreadAdd, core::LockExemptThreadAdd, Wrapper::kUnlocked>,
    Serve<LockExemptThreadRemove, core::LockExemptThreadRemove, Wrapper::kUnlocked>,
};

}  // namespace

extern constexpr SelectorGroup kLibrarySelectors = kRows;

}  // namespace hvml
