// The goals of a native benchmark program. Its benchmarks run first; then the program's own `ReportGoals` compares
// their figures and prints its rows of the table.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <string_view>

#include "harness/goals.h"

namespace hvml::bench {

/// What the benchmarks of this run measured, by the names that they report under, such as "Fill/solid_8".
class Results {
 public:
  struct Figures {
    double seconds = 0;
    std::map<std::string, double> counters;
  };

  /// Adds a run of a benchmark that may have run before. Its best time counts, and each counter's largest value: for a
  /// count of what must not happen that is the worst run's, for a rate the best run's.
  void AddRun(std::string name, const Figures& figures) {
    const auto [kept, first] = runs_.try_emplace(std::move(name), figures);
    if (first) return;
    kept->second.seconds = std::min(kept->second.seconds, figures.seconds);
    for (const auto& [counter, value] : figures.counters) {
      const auto [known, added] = kept->second.counters.try_emplace(counter, value);
      if (!added) known->second = std::max(known->second, value);
    }
  }

  /// Null when that benchmark did not run, or failed.
  const Figures* Find(std::string_view name) const {
    const auto run = runs_.find(name);
    return run == runs_.end() ? nullptr : &run->second;
  }

  /// The time of `name` beside the time of `yardstickName`, or a row that says that one of them did not run.
  void Ratio(const char* what, std::string_view name, const char* yardstick, std::string_view yardstickName,
             double limit) const {
    const Figures* measured = Find(name);
    const Figures* against = Find(yardstickName);
    if (!measured || !against) return NotRun(what);
    ReportRatio(what, measured->seconds, yardstick, against->seconds, limit);
  }

  /// A counter of `name`; zero when the benchmark never set it.
  void Count(const char* what, std::string_view name, const char* counter, const char* unit, const char* yardstick,
             double limit = 0) const {
    const Figures* measured = Find(name);
    if (!measured) return NotRun(what);
    const auto value = measured->counters.find(counter);
    ReportCount(what, value == measured->counters.end() ? 0 : value->second, unit, yardstick, limit);
  }

  /// The largest value of a counter among the benchmarks whose names begin with `prefix`.
  void CountLargest(const char* what, std::string_view prefix, const char* counter, const char* unit,
                    const char* yardstick, double limit = 0) const {
    bool found = false;
    double largest = 0;
    for (const auto& [name, figures] : runs_) {
      if (!name.starts_with(prefix)) continue;
      const auto value = figures.counters.find(counter);
      if (value != figures.counters.end()) largest = found ? std::max(largest, value->second) : value->second;
      found = found || value != figures.counters.end();
    }
    if (!found) return NotRun(what);
    ReportCount(what, largest, unit, yardstick, limit);
  }

  static void NotRun(const char* what) { std::printf("%s\t%s\t-\t-\t-\tnot run\n", kGoalMark, what); }

 private:
  std::map<std::string, Figures, std::less<>> runs_;
};

/// Defined by each native benchmark program.
void ReportGoals(const Results& results);

}  // namespace hvml::bench
