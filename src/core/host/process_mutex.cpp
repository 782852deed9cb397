#include "core/host/process_mutex.h"

namespace hvml::host {
namespace {

/// Kept for the life of the process.
HANDLE gMutex = nullptr;

HANDLE CrossProcessMutex() {
  if (!gMutex) gMutex = CreateMutexA(nullptr, FALSE, "_HVML_Cross_Process_Mutex_");
  return gMutex;
}

}  // namespace

DWORD WaitCrossProcessMutex(DWORD milliseconds) { return WaitForSingleObject(CrossProcessMutex(), milliseconds); }

void ReleaseCrossProcessMutex() { ReleaseMutex(CrossProcessMutex()); }

}  // namespace hvml::host
