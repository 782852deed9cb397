// For tests that use the library as a host does.
#pragma once

#include <windows.h>

#include <functional>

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

}  // namespace hvml
