// Where a thread is stuck: the calls that it is in, found by following the frame pointers, which the test build keeps.
// Each is printed as an address, with its module and its offset there, for `addr2line`.
#pragma once

#include <tlhelp32.h>
#include <windows.h>

#include <cstdio>
#include <string>

namespace hvml {

inline std::string CodePlace(DWORD address) {
  HMODULE module = nullptr;
  char name[MAX_PATH] = "?";
  constexpr DWORD kByAddress = GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
  if (GetModuleHandleExA(kByAddress, reinterpret_cast<const char*>(address), &module))
    GetModuleFileNameA(module, name, sizeof name);
  char place[MAX_PATH + 32];
  std::snprintf(place, sizeof place, " %#lx (+%#lx in %s)", address, address - reinterpret_cast<DWORD>(module), name);
  return place;
}

/// The calls that a running thread is in, a line each; nothing if it cannot be stopped to look.
inline std::string ThreadCalls(HANDLE thread) {
  constexpr int kDeepest = 24;
  if (SuspendThread(thread) == static_cast<DWORD>(-1)) return {};
  std::string calls;
  CONTEXT context = {.ContextFlags = CONTEXT_CONTROL};
  if (GetThreadContext(thread, &context)) {
    calls += "    at" + CodePlace(context.Eip) + "\n";
    // Each frame begins with the caller's frame pointer, and then the address that its call returns to.
    struct Frame {
      DWORD callerFrame;
      DWORD returnAddress;
    };
    auto frame = reinterpret_cast<const Frame*>(context.Ebp);
    for (int depth = 0; depth < kDeepest && !IsBadReadPtr(frame, sizeof(Frame)) && frame->returnAddress; ++depth) {
      calls += "    from" + CodePlace(frame->returnAddress) + "\n";
      if (frame->callerFrame <= reinterpret_cast<DWORD>(frame)) break;
      frame = reinterpret_cast<const Frame*>(frame->callerFrame);
    }
  }
  ResumeThread(thread);
  return calls;
}

/// The calls of every thread of this process but the caller's.
inline std::string EveryThreadsCalls() {
  std::string report;
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return report;
  THREADENTRY32 entry = {.dwSize = sizeof entry};
  for (bool more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID != GetCurrentProcessId() || entry.th32ThreadID == GetCurrentThreadId()) continue;
    const HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT, false, entry.th32ThreadID);
    if (!thread) continue;
    report += "  thread " + std::to_string(entry.th32ThreadID) + ":\n" + ThreadCalls(thread);
    CloseHandle(thread);
  }
  CloseHandle(snapshot);
  return report;
}

}  // namespace hvml
