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
///
/// While it is stopped, this only reads its registers and its stack: the thread may hold the lock of a heap, of the
/// loader or of anything else, and whatever would take one of those (allocating, finding a module, catching a fault)
/// would wait for it for ever. Asking the system what memory is where takes none of them.
inline std::string ThreadCalls(HANDLE thread) {
  constexpr int kDeepest = 24;
  DWORD places[kDeepest + 1];
  int found = 0;
  if (SuspendThread(thread) == static_cast<DWORD>(-1)) return {};
  CONTEXT context = {.ContextFlags = CONTEXT_CONTROL};
  if (GetThreadContext(thread, &context)) {
    places[found++] = context.Eip;
    // Each frame begins with the caller's frame pointer, and then the address that its call returns to, and lies in
    // the committed, readable region of the stack.
    struct Frame {
      DWORD callerFrame;
      DWORD returnAddress;
    };
    MEMORY_BASIC_INFORMATION region = {};
    const auto readable = [&](DWORD at) {
      const DWORD base = reinterpret_cast<DWORD>(region.BaseAddress);
      if (at < base || at + sizeof(Frame) > base + region.RegionSize) {
        constexpr DWORD kReadable = PAGE_READONLY | PAGE_READWRITE | PAGE_EXECUTE_READ | PAGE_EXECUTE_READWRITE;
        if (VirtualQuery(reinterpret_cast<const void*>(at), &region, sizeof region) != sizeof region) return false;
        if (region.State != MEM_COMMIT || !(region.Protect & kReadable) || region.Protect & PAGE_GUARD) return false;
      }
      return at + sizeof(Frame) <= reinterpret_cast<DWORD>(region.BaseAddress) + region.RegionSize;
    };
    for (DWORD at = context.Ebp; found <= kDeepest && readable(at);) {
      const auto* frame = reinterpret_cast<const Frame*>(at);
      if (!frame->returnAddress) break;
      places[found++] = frame->returnAddress;
      if (frame->callerFrame <= at) break;
      at = frame->callerFrame;
    }
  }
  ResumeThread(thread);

  std::string calls;
  for (int i = 0; i < found; ++i) calls += (i == 0 ? "    at" : "    from") + CodePlace(places[i]) + "\n";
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
