// The one mutex that all processes which use the library share.
#pragma once

#include <windows.h>

namespace hvml::host {

/// Answers as WaitForSingleObject does.
DWORD WaitCrossProcessMutex(DWORD milliseconds = INFINITE);
void ReleaseCrossProcessMutex();

}  // namespace hvml::host
