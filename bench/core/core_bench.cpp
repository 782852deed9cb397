// What a call and a handle cost.
#include "harness/stopwatch.h"
#include "hvml/library.h"
#include "hvml/memory.h"

using namespace hvml;

namespace {

// Times a trivial library call and an allocation and release of a handle against system calls that
// do comparable work, and prints each row at once from main. The library has to be initialized
// before the first measurement.
constexpr int kRuns = 20'000;
constexpr int kBlockBytes = 64;

// The extra handles stay live after the return, so calls add up: 100 from the first and 99,900
// from the second make 100,000.
double SecondsPerHandleWith(int moreLiveHandles) {
  for (int i = 0; i < moreLiveHandles; ++i) AllocateHandle(kBlockBytes);
  return SecondsPerRun(kRuns, [] { ReleaseHandle(AllocateHandle(kBlockBytes)); });
}

}  // namespace

int main() {
  if (Failed(InitializeMediaLayer(0))) return 1;

  // One wait on a kernel object would put a call above this yardstick.
  const HANDLE mutex = CreateMutexA(nullptr, FALSE, nullptr);
  const double wait = SecondsPerRun(kRuns / 20, [=] {
    WaitForSingleObject(mutex, INFINITE);
    ReleaseMutex(mutex);
  });
  ReportRatio("An uncontended call", SecondsPerRun(kRuns, GetMemoryError), "a mutex wait", wait, 0.0018);

  const HANDLE heap = GetProcessHeap();
  const double plain = SecondsPerRun(kRuns, [=] { HeapFree(heap, 0, HeapAlloc(heap, 0, kBlockBytes)); });
  const double amongFew = SecondsPerHandleWith(100);
  ReportRatio("Allocate and release a handle", amongFew, "HeapAlloc and HeapFree", plain, 3.2);
  ReportRatio("The same among 100,000 handles", SecondsPerHandleWith(99'900), "among 100", amongFew, 1.2);

  TerminateMediaLayer();
}
