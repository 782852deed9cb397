// For tests that use the library as a host does.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "harness/test.h"
#include "hvml/library.h"
#include "support/scope.h"

namespace hvml {

/// The library, started for the length of one test: `TEST_CASE_FIXTURE(Started, "...")`.
/// It draws through GDI, since trying DirectDraw takes a while; ReselectScreenAccess changes that.
struct Started : Pinned {
  explicit Started(uint32_t flags = 0) { REQUIRE(InitializeMediaLayer(flags | kStartWithGdiOnly) == Error::kNone); }
  ~Started() { TerminateMediaLayer(); }
};

/// How long a test waits for something that should happen at once. Generous, since the machine may be busy.
inline constexpr DWORD kPatienceMilliseconds = 30'000;

/// Polls until `condition` holds; false if it never does.
template <typename Condition>
bool Eventually(Condition condition) {
  for (const DWORD start = GetTickCount(); !condition(); Sleep(1)) {
    if (GetTickCount() - start > kPatienceMilliseconds) return false;
  }
  return true;
}

/// Runs `body` beside the test, and waits for it at the end of the scope. Only the test's own thread may CHECK.
class TestThread : Pinned {
 public:
  explicit TestThread(std::function<void()> body) : body_(std::move(body)) {
    thread_ = CreateThread(nullptr, 0, Run, this, 0, &id_);
    REQUIRE(thread_);
  }
  ~TestThread() {
    REQUIRE(Ends());
    CloseHandle(thread_);
  }

  DWORD Id() const { return id_; }
  bool Ends(DWORD within = kPatienceMilliseconds) const {
    return WaitForSingleObject(thread_, within) == WAIT_OBJECT_0;
  }

 private:
  static DWORD WINAPI Run(void* self) {
    static_cast<TestThread*>(self)->body_();
    return 0;
  }

  std::function<void()> body_;
  HANDLE thread_;
  DWORD id_;
};

/// This program again, as a second process that runs one test, which is marked `doctest::skip()` so that it runs
/// only so: `ChildProgram reader("reader -m -nv -ns -tc=scrap-reader")`.
class ChildProgram : Pinned {
 public:
  explicit ChildProgram(std::string commandLine) {
    char program[MAX_PATH];
    GetModuleFileNameA(nullptr, program, sizeof program);
    STARTUPINFOA startup = {.cb = sizeof startup};
    REQUIRE(
        CreateProcessA(program, commandLine.data(), nullptr, nullptr, false, 0, nullptr, nullptr, &startup, &process_));
  }
  ~ChildProgram() {
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
  }

  bool Running() const { return WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT; }
  /// STILL_ACTIVE if it has not ended in good time.
  DWORD ExitCode() const {
    DWORD outcome = STILL_ACTIVE;
    if (WaitForSingleObject(process_.hProcess, kPatienceMilliseconds) == WAIT_OBJECT_0)
      GetExitCodeProcess(process_.hProcess, &outcome);
    return outcome;
  }

 private:
  PROCESS_INFORMATION process_ = {};
};

}  // namespace hvml
