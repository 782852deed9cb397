// For tests that use the library as a host does.
#pragma once

#include <windows.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "harness/test.h"
#include "hvml/components.h"
#include "hvml/library.h"
#include "support/scope.h"

namespace hvml {

/// The library, started for the length of one test: `TEST_CASE_FIXTURE(Started, "...")`.
/// It draws through GDI, since trying DirectDraw takes a while; ReselectScreenAccess changes that.
///
/// A host's components stay registered when the library stops, so each test takes away those that it registered.
struct Started : Pinned {
  explicit Started(uint32_t flags = 0) {
    REQUIRE(InitializeMediaLayer(flags | kStartWithGdiOnly) == Error::kNone);
    registered_ = Registered();
  }
  ~Started() {
    for (const Component component : Registered()) {
      if (std::find(registered_.begin(), registered_.end(), component) == registered_.end()) {
        CloseInstancesThenUnregister(component);
      }
    }
    TerminateMediaLayer();
  }

  /// Every component that a search can find.
  static std::vector<Component> Registered() {
    const ComponentKey anything = {};
    std::vector<Component> found;
    for (Component next = {}; (next = NextMatchingComponent(next, &anything)) != Component::kNone;) {
      found.push_back(next);
    }
    return found;
  }

 private:
  std::vector<Component> registered_;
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
  HANDLE Handle() const { return thread_; }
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

/// Where this program lies.
inline std::string ThisProgram() {
  char program[MAX_PATH];
  return {program, GetModuleFileNameA(nullptr, program, sizeof program)};
}

/// This program again, as a second process that runs one test, which is marked `doctest::skip()` so that it runs
/// only so: `ChildProgram reader("reader -m -nv -ns -tc=scrap-reader")`. One that is still running at the end of the
/// scope is ended.
class ChildProgram : Pinned {
 public:
  explicit ChildProgram(std::string commandLine, const std::string& program = ThisProgram(),
                        const char* folder = nullptr) {
    STARTUPINFOA startup = {.cb = sizeof startup};
    REQUIRE(CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, false, 0, nullptr, folder, &startup,
                           &process_));
  }
  ~ChildProgram() {
    if (Running()) TerminateProcess(process_.hProcess, 1);
    WaitForSingleObject(process_.hProcess, INFINITE);
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
  }

  bool Running() const { return WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT; }
  /// STILL_ACTIVE if it has not ended in good time; the code of the exception for one that crashed.
  DWORD ExitCode(DWORD within = kPatienceMilliseconds) const {
    DWORD outcome = STILL_ACTIVE;
    if (WaitForSingleObject(process_.hProcess, within) == WAIT_OBJECT_0)
      GetExitCodeProcess(process_.hProcess, &outcome);
    return outcome;
  }

 private:
  PROCESS_INFORMATION process_ = {};
};

/// Copies this program into `folder` as `name`.exe, beside the library as it ships when that is built and else beside
/// the test build's, and answers the copy's path: for a child that meets the optimised code, where a fault can show
/// that the test build's hides.
inline std::string CopyBesideShippedLibrary(const std::string& folder, const std::string& name) {
  const std::string program = ThisProgram();
  const std::string bin = program.substr(0, program.rfind('\\'));
  const std::string shipped = bin + "\\..\\..\\dist\\hvml.dll";
  const bool ships = GetFileAttributesA(shipped.c_str()) != INVALID_FILE_ATTRIBUTES;
  if (!ships) MESSAGE("The library as it ships is not built; this runs the test build's.");
  const std::string copy = folder + "\\" + name + ".exe";
  REQUIRE(CopyFileA(program.c_str(), copy.c_str(), false));
  REQUIRE(CopyFileA(ships ? shipped.c_str() : (bin + "\\hvml.dll").c_str(), (folder + "\\hvml.dll").c_str(), false));
  return copy;
}

}  // namespace hvml
