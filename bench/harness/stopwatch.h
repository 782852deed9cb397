// Timing for benchmarks that run as Windows programs, where only ratios within one run mean anything.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "harness/goals.h"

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

using bench::ReportCount;
using bench::ReportRatio;

}  // namespace hvml
