#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "harness/host.h"
#include "harness/process_use.h"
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

/// How many more threads may be made exempt; the table has 256 places.
int ExemptPlacesLeft() {
  constexpr uint32_t kNoSuchThread = 0x7000'0000;
  uint32_t added = 0;
  while (added < 300 && LockExemptThreadAdd(kNoSuchThread + added, 0) == 0) ++added;
  const int left = static_cast<int>(added);
  CHECK(left <= 256);
  while (added > 0) LockExemptThreadRemove(kNoSuchThread + --added, 0);
  return left;
}

/// Runs one of the skipped cases below in a second process, so that a lock that is never given back fails that case
/// rather than hang the whole program.
bool PassesAlone(const char* testCase) {
  return ChildProgram(std::string("alone -m -nv -ns -tc=") + testCase).ExitCode(2 * kPatienceMilliseconds) == 0;
}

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
  // The library's own service threads take a few places.
  CHECK(ExemptPlacesLeft() > 240);
}

/// How a thread can end while it is inside a locked call, `depth` calls deep.
struct EndingInside {
  const char* what;
  int depth;
  /// Runs inside the calls, and is ended there by force once it has signalled `inside`. Without one, the thread is
  /// ended while it waits to come in (a thread is not ended before it signals, since it may hold the loader's lock).
  void (*body)(HANDLE inside);
  /// A thread that is ended by force leaves its stack behind, so fewer of those.
  int threads = 300;
};

TEST_CASE_FIXTURE(LockedCalls, "threads-ending-inside-calls" * doctest::skip()) {
  static constexpr EndingInside kEndings[] = {
      {"exits one call deep", 1, [](HANDLE) { ExitThread(0); }},
      {"exits two calls deep", 2, [](HANDLE) { ExitThread(0); }},
      {"exits after dropping the lock", 2,
       [](HANDLE) {
         GlobalLockDrop();
         ExitThread(0);
       }},
      {"exits after making itself exempt", 1,
       [](HANDLE) {
         LockExemptThreadAdd(GetCurrentThreadId(), 0);
         ExitThread(0);
       }},
      {"is ended while it blocks two calls deep", 2,
       [](HANDLE inside) {
         SetEvent(inside);
         Sleep(INFINITE);
       },
       50},
      {"is ended while it waits for the lock", 1, nullptr, 50},
  };
  const HANDLE inside = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  for (const EndingInside& ending : kEndings) {
    SUBCASE(ending.what) {
      const int handlesBefore = ProcessUse::KernelHandles();
      for (int i = 0; i < ending.threads; ++i) {
        if (!ending.body) {
          // Held here, so that the thread blocks on its way in.
          Inside(1, [&] {
            const TestThread thread([&] {
              SetEvent(inside);
              GetFreeBytes();
            });
            REQUIRE(WaitForSingleObject(inside, kPatienceMilliseconds) == WAIT_OBJECT_0);
            Sleep(1);
            TerminateThread(thread.Handle(), 0);
          });
        } else {
          const TestThread thread([&] { Inside(ending.depth, [&] { ending.body(inside); }); });
          const HANDLE either[] = {thread.Handle(), inside};
          if (WaitForMultipleObjects(2, either, FALSE, kPatienceMilliseconds) == WAIT_OBJECT_0 + 1)
            TerminateThread(thread.Handle(), 0);
        }
        // This waits for ever while the lock stays with a thread that has ended.
        GetFreeBytes();
      }
      CHECK(TestThread(GetFreeBytes).Ends());
      // Threads that ended inside calls are forgotten: their handles, their nesting and their exemption.
      CHECK(ProcessUse::KernelHandles() - handlesBefore <= 2);
      CHECK(ExemptPlacesLeft() > 240);
    }
  }
  CloseHandle(inside);
}

TEST_CASE("a thread that ends inside a locked call leaves the lock to the next caller, and nothing behind") {
  CHECK(PassesAlone("threads-ending-inside-calls"));
}

TEST_CASE_FIXTURE(LockedCalls, "many-threads-dropping" * doctest::skip()) {
  constexpr int kThreads = 300;
  const HANDLE goOn = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  std::atomic<int> dropped = 0;
  {
    std::vector<std::unique_ptr<TestThread>> threads;
    for (int i = 0; i < kThreads; ++i) {
      threads.push_back(std::make_unique<TestThread>([&] {
        Inside(2, [&] {
          GlobalLockDrop();
          ++dropped;
          WaitForSingleObject(goOn, INFINITE);
          GlobalLockRetake();
        });
      }));
    }
    // The threads come in one at a time, each once another has dropped the lock.
    CHECK(Eventually([&] { return dropped == kThreads; }));
    CHECK(TestThread(GetFreeBytes).Ends());
    SetEvent(goOn);
  }
  CloseHandle(goOn);
}

TEST_CASE("a drop gives the lock up however many threads have dropped it") {
  CHECK(PassesAlone("many-threads-dropping"));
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
  const Handle handle = AllocateHandle(8);
  MarkHandlePurgeable(handle);
  const std::function<void()> faults[] = {[&] { MoveBytes(unreadable, &unreadable, 4); },
                                          [&] { SetHandleBytes(unreadable, handle, 4); },
                                          [&] { AppendBytesToHandle(unreadable, handle, 4); },
                                          [&] {
                                            Handle made = nullptr;
                                            HandleFromBytes(unreadable, &made, 4);
                                          }};
  for (const auto& fault : faults) {
    CHECK(HostHandler().Catches([&] { Inside(3, fault); }));
    CHECK(TestThread([] { ReleaseHandle(AllocateHandle(8)); }).Ends());
    // What the faulting copy had kept from the purge, it no longer keeps: a purge passes over nothing of it.
    CHECK((GetHandleState(handle) & kHandlePurgeable) != 0);
    const Handle other = AllocateHandle(16);
    MarkHandlePurgeable(other);
    PurgeBytes(kPurgeEverything);
    CHECK(HandleLogicalSize(other) == 0);
    ReleaseHandle(other);
  }
  ReleaseHandle(handle);
  VirtualFree(unreadable, 0, MEM_RELEASE);
}

}  // namespace
}  // namespace hvml
