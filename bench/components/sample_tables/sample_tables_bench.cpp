// Reading a table should be linear in its length, stepping through it constant, and jumping about in it logarithmic.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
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

/// One layout of each length for every benchmark, so that the lookups and their yardstick search the very same memory.
const SampleLayout& LayoutOf(int64_t sampleCount) {
  static std::map<int64_t, SampleLayout> layouts;
  const auto [layout, isNew] = layouts.try_emplace(sampleCount);
  if (isNew) layout->second = MakeLayout(sampleCount);
  return layout->second;
}

template <typename... Entries>
size_t BytesHeld(const Buffer<Entries>&... lists) {
  return (... + (lists.size() * sizeof(Entries)));
}

void ReadTable(benchmark::State& state) {
  const SampleLayout& layout = LayoutOf(state.range(0));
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
  const SampleLayout& layout = LayoutOf(state.range(0));
  int32_t time = 0;
  for (auto _ : state) FindEverything(layout, time = (time + 20) % layout.duration);
}

void RandomLookup(benchmark::State& state) {
  const SampleLayout& layout = LayoutOf(state.range(0));
  std::minstd_rand random;
  for (auto _ : state) FindEverything(layout, random() % layout.duration);
}

/// What a logarithmic lookup costs on this machine: the same answers found by the standard library's binary search in
/// the table's own lists, which have the lengths, the entries and so the misses of the cache that the lookup meets.
void BinarySearches(benchmark::State& state) {
  const SampleLayout& layout = LayoutOf(state.range(0));
  const auto searchTimes = [](int32_t time, const TimeRun& run) { return time < run.firstTime; };
  const auto searchSamples = [](int32_t sample, const ChunkRun& run) { return sample < run.firstSample; };
  std::minstd_rand random;
  for (auto _ : state) {
    const auto time = static_cast<int32_t>(random() % layout.duration);
    const TimeRun& run = std::upper_bound(layout.timeRuns.begin(), layout.timeRuns.end(), time, searchTimes)[-1];
    const int32_t sample = run.firstSample + (time - run.firstTime) / run.sampleDuration;
    benchmark::DoNotOptimize(std::upper_bound(layout.chunkRuns.begin(), layout.chunkRuns.end(), sample, searchSamples));
    benchmark::DoNotOptimize(std::upper_bound(layout.syncSamples.begin(), layout.syncSamples.end(), sample));
    benchmark::DoNotOptimize(layout.SizeOfSample(sample));
  }
}

BENCHMARK(ReadTable)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(SequentialLookup)->Arg(1'000)->Arg(1'000'000);
BENCHMARK(RandomLookup)->Arg(1'000)->Arg(1'000'000);
BENCHMARK(BinarySearches)->Arg(1'000)->Arg(1'000'000);

}  // namespace
}  // namespace hvml::samples

void hvml::bench::ReportGoals(const Results& results) {
  results.Ratio("Read the tables of 1,000,000 samples", "ReadTable/1000000", "100,000 samples", "ReadTable/100000", 13);
  results.Count("Memory held by those tables", "ReadTable/1000000", "memory/stored", " x", "their stored size", 2.2);
  // Constant at any length, within the noise of the machine.
  results.Ratio("Sequential lookup among 1,000,000 samples", "SequentialLookup/1000000", "among 1,000",
                "SequentialLookup/1000", 1.25);
  // Logarithmic: it may grow from a short table to a long one as fast as plain binary searches in the same lists do,
  // whose steps double from 1,000 entries to 1,000,000 but whose misses of the cache grow more.
  const Results::Figures* searches[] = {results.Find("BinarySearches/1000"), results.Find("BinarySearches/1000000")};
  const Results::Figures* lookups[] = {results.Find("RandomLookup/1000"), results.Find("RandomLookup/1000000")};
  constexpr char kRandom[] = "Random lookup, 1,000 to 1,000,000 samples";
  if (!searches[0] || !searches[1] || !lookups[0] || !lookups[1]) return Results::NotRun(kRandom);
  const double searchGrowth = searches[1]->seconds / searches[0]->seconds;
  char yardstick[120];
  std::snprintf(yardstick, sizeof yardstick, "plain binary searches in its lists, which grow %.3g x", searchGrowth);
  ReportGoal(kRandom, lookups[1]->seconds / lookups[0]->seconds, " x", yardstick, Bound::kAtMost, searchGrowth);
}
