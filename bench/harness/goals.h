// The rows of the table of goals that ends a run of the benchmarks. Every program prints its own rows, marked so that
// the runner can gather them from all the programs into one table; nothing here needs Windows.
#pragma once

#include <cstdio>

namespace hvml::bench {

/// Marks a line of output as a row of the table. The fields that follow it are separated by tabs.
inline constexpr char kGoalMark[] = "goal";

/// Whether the figure must stay below its limit or reach it.
enum class Bound { kAtMost, kAtLeast };

/// One row: what was measured, the figure with its unit, the yardstick that it was measured against, and the goal.
inline void ReportGoal(const char* what, double figure, const char* unit, const char* yardstick, Bound bound,
                       double limit) {
  const bool met = bound == Bound::kAtMost ? figure <= limit : figure >= limit;
  std::printf("%s\t%s\t%.3g%s\t%s\t%s %.3g%s\t%s\n", kGoalMark, what, figure, unit, yardstick,
              bound == Bound::kAtMost ? "at most" : "at least", limit, unit, met ? "met" : "MISSED");
  std::fflush(stdout);
}

/// A time beside the time of its yardstick, as a ratio that may not exceed `limit`.
inline void ReportRatio(const char* what, double seconds, const char* yardstick, double yardstickSeconds,
                        double limit) {
  char measured[160];
  std::snprintf(measured, sizeof measured, "%s (%.4g us against %.4g us)", yardstick, seconds * 1e6,
                yardstickSeconds * 1e6);
  ReportGoal(what, seconds / yardstickSeconds, " x", measured, Bound::kAtMost, limit);
}

/// Something counted, such as allocations, bytes or pixels, that may not exceed `limit`.
inline void ReportCount(const char* what, double count, const char* unit, const char* yardstick, double limit = 0) {
  ReportGoal(what, count, unit, yardstick, Bound::kAtMost, limit);
}

/// A figure that the goals only ask to be shown, such as a compressor's size and error.
inline void ReportFigure(const char* what, const char* figure, const char* yardstick) {
  std::printf("%s\t%s\t%s\t%s\tshown\t-\n", kGoalMark, what, figure, yardstick);
  std::fflush(stdout);
}

}  // namespace hvml::bench
