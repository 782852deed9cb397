// The entry of every native benchmark program: the benchmarks, then the program's goals.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

#include "harness/kernel_goals.h"

namespace hvml::bench {
namespace {

/// Shows each run as usual, and keeps its figures for the goals.
class Collector : public benchmark::ConsoleReporter {
 public:
  // In colour only on a terminal: the runner reads the rows of goals from a pipe.
  Collector() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_None) {}

  // The packaged benchmark library is built with its assertions on and says so, but they lie outside the timed
  // loops; the code that is timed is built optimised, without assertions and without vectorisation.
  bool ReportContext(const Context&) override {
    const benchmark::CPUInfo& cpu = benchmark::CPUInfo::Get();
    std::printf("%s, on %d CPUs at %.0f MHz\n", Context::executable_name, cpu.num_cpus, cpu.cycles_per_second / 1e6);
    return true;
  }

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      Results::Figures figures = {.seconds = run.real_accumulated_time / static_cast<double>(run.iterations)};
      for (const auto& [name, counter] : run.counters) figures.counters[name] = counter.value;
      results.Add(run.benchmark_name(), std::move(figures));
    }
    ConsoleReporter::ReportRuns(runs);
  }

  Results results;
};

}  // namespace
}  // namespace hvml::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return EXIT_FAILURE;
  hvml::bench::Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);
  std::fflush(stdout);
  hvml::bench::ReportGoals(collector.results);
  benchmark::Shutdown();
}
