#include <atomic>
#include <optional>

#include "harness/host.h"
#include "hvml/components.h"
#include "hvml/memory.h"

namespace hvml {
namespace {

constexpr ComponentCall<1, void(const std::function<void()>* body)> RunBody;

int32_t BodyRunnerEntry(const ComponentCallBlock* block, void*) {
  if (block->selector == RunBody.kSelector) (*FromWords<const std::function<void()>*>(block->Parameters()[0]))();
  return 0;
}

/// Runs the test's code inside locked calls, by way of a component.
struct LockedCalls : Started {
  LockedCalls() {
    const ComponentKey key = {"test"_cc, "body"_cc};
    runner = OpenInstanceOrZero(RegisterComponentEntry(&key, BodyRunnerEntry, 0, nullptr, nullptr, nullptr));
  }

  void Inside(int depth, const std::function<void()>& body) const {
    const std::function<void()> deeper = [&] { Inside(depth - 1, body); };
    RunBody(runner, depth > 1 ? &deeper : &body);
  }

  ComponentInstance runner;
};

/// Long enough for a call that was not made to wait to have finished, most of the time. A slow machine only makes the
/// checks that use it lenient.
constexpr DWORD kMoment = 100;

TEST_CASE_FIXTURE(LockedCalls, "another thread waits until the outermost call is over") {
  std::optional<TestThread> other;
  Inside(1, [&] {
    Inside(2, [&] { other.emplace(GetFreeBytes); });
    CHECK_FALSE(other->Ends(kMoment));
  });
  CHECK(other->Ends());
}

TEST_CASE_FIXTURE(LockedCalls, "a dropped lock lets others in, and comes back by a retake or by any call") {
  for (const auto& takeBack : {std::function<void()>(GlobalLockRetake), std::function<void()>(GetFreeBytes)}) {
    std::optional<TestThread> late;
    Inside(1, [&] {
      Inside(2, [&] {
        GlobalLockDrop();
        CHECK(TestThread(GetFreeBytes).Ends());
        takeBack();
        late.emplace(GetFreeBytes);
      });
      CHECK_FALSE(late->Ends(kMoment));
    });
    CHECK(late->Ends());
  }
}

TEST_CASE_FIXTURE(LockedCalls, "an exempt thread passes the lock for as long as it is exempt") {
  std::atomic<int> stage = 0;
  std::optional<TestThread> service;
  Inside(1, [&] {
    service.emplace([&] {
      LockExemptThreadAdd(GetCurrentThreadId(), 0);
      GetFreeBytes();
      stage = 1;
      LockExemptThreadRemove(GetCurrentThreadId(), 0);
      GetFreeBytes();
    });
    CHECK(Eventually([&] { return stage == 1; }));
    CHECK_FALSE(service->Ends(kMoment));
  });
  CHECK(service->Ends());
  CHECK(LockExemptThreadRemove(service->Id(), 0) == -1);

  constexpr uint32_t kNoSuchThread = 0x7000'0000;
  uint32_t added = 0;
  while (added < 300 && LockExemptThreadAdd(kNoSuchThread + added, 0) == 0) ++added;
  CHECK((added > 240 && added <= 256));
  while (added > 0) LockExemptThreadRemove(kNoSuchThread + --added, 0);
}

/// What a compiler makes of __try and __except: a frame in the thread's chain whose handler jumps back.
class HostHandler {
 public:
  [[gnu::noinline]] bool Catches(const std::function<void()>& body) {
    asm volatile("movl %%fs:0, %0" : "=r"(next_));
    asm volatile("movl %0, %%fs:0" : : "r"(this) : "memory");
    if (__builtin_setjmp(resume_) == 0) body();
    asm volatile("movl %0, %%fs:0" : : "r"(next_) : "memory");
    return caught_;
  }

 private:
  static EXCEPTION_DISPOSITION Handle(EXCEPTION_RECORD*, HostHandler* frame, CONTEXT*, void*) {
    frame->caught_ = true;
    __builtin_longjmp(frame->resume_, 1);
  }

  void* next_;
  decltype(Handle)* handler_ = Handle;
  void* resume_[5];
  volatile bool caught_ = false;
};

TEST_CASE_FIXTURE(LockedCalls, "a fault several calls deep, caught by the host, leaves the library usable") {
  void* unreadable = VirtualAlloc(nullptr, 1, MEM_RESERVE, PAGE_NOACCESS);
  const Handle handle = AllocateHandle(0);
  const std::function<void()> faults[] = {[&] { MoveBytes(unreadable, &unreadable, 4); },
                                          [&] { SetHandleBytes(unreadable, handle, 4); }};
  for (const auto& fault : faults) {
    CHECK(HostHandler().Catches([&] { Inside(3, fault); }));
    CHECK(TestThread([] { ReleaseHandle(AllocateHandle(8)); }).Ends());
  }
  VirtualFree(unreadable, 0, MEM_RELEASE);
}

}  // namespace
}  // namespace hvml
