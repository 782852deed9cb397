// Reading a table should be linear in its length, stepping through it constant, and jumping about in it logarithmic.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

#include "components/sample_tables/appending.h"
#include "components/sample_tables/lookups.h"
#include "components/sample_tables/table_atoms.h"
#include "harness/kernel_goals.h"
#include "support/atoms.h"

namespace hvml::samples {
namespace {

/// Like video of a varying frame rate: every sample has its own size, and the runs of every list are short.
SampleLayout MakeLayout(int64_t sampleCount) {
  std::minstd_rand random;
  std::vector<SampleReferenceRecord> records;
  for (int32_t sample = 0, offset = 0; sample < sampleCount; ++sample) {
    const auto size = static_cast<int32_t>(100 + random() % 900);
    records.push_back({offset, size, static_cast<int32_t>(20 + random() % 2), 1, sample % 12 != 0});
    offset += size;
  }
  SampleLayout layout;
  DataExtent extent;
  AppendSamples(layout, {records}, {4000, 600}, extent);
  return layout;
}

template <typename... Entries>
size_t BytesHeld(const Buffer<Entries>&... lists) {
  return (... + (lists.size() * sizeof(Entries)));
}

void ReadTable(benchmark::State& state) {
  const SampleLayout layout = MakeLayout(state.range(0));
  ByteWriter stored;
  WriteSampleTable(stored, layout, 0, {});
  for (auto _ : state) benchmark::DoNotOptimize(ReadSampleTable(stored.Written().subspan(kAtomHeaderBytes)));

  const size_t held =
      BytesHeld(layout.timeRuns, layout.chunkRuns, layout.chunkOffsets, layout.sizeSums, layout.syncSamples);
  state.counters["memory/stored"] = static_cast<double>(held) / stored.Size();
}

void FindEverything(const SampleLayout& layout, int32_t time) {
  const int32_t sample = FindSampleAtTime(layout, time)->sample;
  benchmark::DoNotOptimize(FindChunkOfSample(layout, sample));
  benchmark::DoNotOptimize(FindSyncSamples(layout, sample, true));
  benchmark::DoNotOptimize(SizeOfSamples(layout, sample, 1));
}

void SequentialLookup(benchmark::State& state) {
  const SampleLayout layout = MakeLayout(state.range(0));
  int32_t time = 0;
  for (auto _ : state) FindEverything(layout, time = (time + 20) % layout.duration);
}

void RandomLookup(benchmark::State& state) {
  const SampleLayout layout = MakeLayout(state.range(0));
  std::minstd_rand random;
  for (auto _ : state) FindEverything(layout, random() % layout.duration);
}

/// What a logarithmic lookup costs on this machine: a plain binary search in each of four sorted lists as long as the
/// table, since a lookup searches the times, the chunks, the sizes and the sync samples.
void BinarySearches(benchmark::State& state) {
  std::minstd_rand random;
  std::vector<int32_t> lists[4];
  for (std::vector<int32_t>& list : lists) {
    for (int64_t i = 0; i < state.range(0); ++i) list.push_back(static_cast<int32_t>(random()));
    std::sort(list.begin(), list.end());
  }
  for (auto _ : state) {
    const auto key = static_cast<int32_t>(random());
    for (const std::vector<int32_t>& list : lists)
      benchmark::DoNotOptimize(std::upper_bound(list.begin(), list.end(), key));
  }
}

BENCHMARK(ReadTable)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(SequentialLookup)->Arg(1'000)->Arg(1'000'000);
BENCHMARK(RandomLookup)->Arg(1'000)->Arg(1'000'000);
BENCHMARK(BinarySearches)->Arg(1'000)->Arg(1'000'000);

}  // namespace
}  // namespace hvml::samples

void hvml::bench::ReportGoals(const Results& results) {
  results.Ratio("Read the tables of 1,000,000 samples", "ReadTable/1000000", "100,000 samples", "ReadTable/100000", 12);
  results.Count("Memory held by those tables", "ReadTable/1000000", "memory/stored", " x", "their stored size", 3);
  // Constant at any length, within the noise of the machine.
  results.Ratio("Sequential lookup among 1,000,000 samples", "SequentialLookup/1000000", "among 1,000",
                "SequentialLookup/1000", 1.25);
  // Logarithmic: it may grow from a short table to a long one as fast as plain binary searches do, whose steps double
  // from 1,000 entries to 1,000,000 but whose misses of the cache grow more.
  const Results::Figures* searches[] = {results.Find("BinarySearches/1000"), results.Find("BinarySearches/1000000")};
  const Results::Figures* lookups[] = {results.Find("RandomLookup/1000"), results.Find("RandomLookup/1000000")};
  constexpr char kRandom[] = "Random lookup, 1,000 to 1,000,000 samples";
  if (!searches[0] || !searches[1] || !lookups[0] || !lookups[1]) return Results::NotRun(kRandom);
  const double searchGrowth = searches[1]->seconds / searches[0]->seconds;
  char yardstick[120];
  std::snprintf(yardstick, sizeof yardstick, "plain binary searches, which grow %.3g x", searchGrowth);
  ReportGoal(kRandom, lookups[1]->seconds / lookups[0]->seconds, " x", yardstick, Bound::kAtMost, searchGrowth);
}
