// Routines that run when the thread that started the library dies of an unhandled exception.
#pragma once

#include "hvml/library.h"

namespace hvml::core {

void InstallCrashFilterForThread();
void RestorePreviousCrashFilter();

void AddCrashCallback(CrashCallback* routine);
void RemoveCrashCallback(CrashCallback* routine);
/// Runs each callback once, newest first, and leaves none.
void RunCrashCallbacks();
void ForgetCrashCallbacks();

}  // namespace hvml::core
