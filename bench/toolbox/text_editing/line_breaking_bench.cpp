// What a key typed into the middle of 30,000 bytes of text measures again, beside the length of a line.
#include <benchmark/benchmark.h>

#include <iterator>
#include <string>

#include "harness/kernel_goals.h"
#include "toolbox/text_editing/model_text.h"

namespace hvml::text_editing {
namespace {

constexpr int kLineWidth = 60;
constexpr int kTextBytes = 30'000;

void TypeAndErase(benchmark::State& state) {
  std::string words;
  while (words.size() < kTextBytes) words += "several words ";
  ModelText text(kLineWidth);
  ModelText::bytesMeasured = 0;
  text.Replace({0, 0}, words.substr(0, kTextBytes));
  state.counters["measured per line"] = static_cast<double>(ModelText::bytesMeasured) / std::ssize(text.Starts());
  ModelText::bytesMeasured = 0;
  for (auto _ : state) {
    text.Replace({kTextBytes / 2, kTextBytes / 2}, "x");
    text.Replace({kTextBytes / 2, kTextBytes / 2 + 1}, "");
  }
  state.counters["measured per key"] = ModelText::bytesMeasured / (2.0 * state.iterations());
}
BENCHMARK(TypeAndErase);

}  // namespace
}  // namespace hvml::text_editing

void hvml::bench::ReportGoals(const Results& results) {
  // The line of the change and its neighbours, beside what each line costs when the whole text is broken.
  constexpr char kWhat[] = "Lines broken again per key in 30,000 bytes";
  const Results::Figures* run = results.Find("TypeAndErase");
  if (!run) return Results::NotRun(kWhat);
  ReportCount(kWhat, run->counters.at("measured per key") / run->counters.at("measured per line"), " lines",
              "bytes measured, beside a line of the whole text", 2.5);
}
