// Timing for benchmarks that run as Windows programs, where only ratios within one run mean anything.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdio>

namespace hvml {

/// The time of one run of `work`, from the best of several batches.
template <typename Work>
double SecondsPerRun(int runsPerBatch, Work work) {
  constexpr int kBatches = 7;
  LARGE_INTEGER frequency, start, end;
  QueryPerformanceFrequency(&frequency);
  LONGLONG best = MAXLONGLONG;
  for (int batch = 0; batch < kBatches; ++batch) {
    QueryPerformanceCounter(&start);
    for (int run = 0; run < runsPerBatch; ++run) work();
    QueryPerformanceCounter(&end);
    best = std::min(best, end.QuadPart - start.QuadPart);
  }
  return static_cast<double>(best) / frequency.QuadPart / runsPerBatch;
}

/// Prints one measurement beside its yardstick, and the greatest ratio that meets the goal.
inline void ReportRatio(const char* what, double seconds, const char* yardstick, double yardstickSeconds, double goal) {
  std::printf("%-46s %10.2f us  %6.2f x %s (goal %.2f)\n", what, seconds * 1e6, seconds / yardstickSeconds, yardstick,
              goal);
}

}  // namespace hvml
