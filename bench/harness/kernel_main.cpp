// The entry of every native benchmark program: the benchmarks, then the program's goals.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

#include <unistd.h>

#include "harness/kernel_goals.h"

namespace hvml::bench {
namespace {

constexpr int kRounds = 3;

/// Shows each run as usual, and keeps its figures for the goals.
class Collector : public benchmark::ConsoleReporter {
 public:
  // In colour only on a terminal: the runner reads the rows of goals from a pipe.
  Collector() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_None) {}

  // The packaged benchmark library is built with its assertions on and says so, but they lie outside the timed
  // loops; the code that is timed is built optimised, without assertions and without vectorisation.
  bool ReportContext(const Context&) override {
    if (std::exchange(reportedContext_, true)) return true;  // Once, not once a round.
    const benchmark::CPUInfo& cpu = benchmark::CPUInfo::Get();
    std::printf("%s, on %d CPUs at %.0f MHz\n", Context::executable_name, cpu.num_cpus, cpu.cycles_per_second / 1e6);
    return true;
  }

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred || run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      Results::Figures figures = {.seconds = run.real_accumulated_time / static_cast<double>(run.iterations)};
      for (const auto& [name, counter] : run.counters) figures.counters[name] = counter.value;
      results.AddRun(run.benchmark_name(), figures);
    }
    ConsoleReporter::ReportRuns(runs);
  }

  Results results;

 private:
  bool reportedContext_ = false;
};

}  // namespace
}  // namespace hvml::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return EXIT_FAILURE;
  // The machine's other work can slow a benchmark for seconds at a time, and take the cache from it. So the benchmarks
  // run in rounds, each of them once a round, and the best run of each counts: a slow spell spoils only the rounds
  // that it lasts, and falls on both sides of a ratio.
  hvml::bench::Collector collector;
  for (int round = 0; round < hvml::bench::kRounds; ++round) benchmark::RunSpecifiedBenchmarks(&collector);
  std::fflush(stdout);
  hvml::bench::ReportGoals(collector.results);
  benchmark::Shutdown();
}
