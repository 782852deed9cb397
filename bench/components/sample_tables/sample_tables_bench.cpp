// Reading a table should be linear in its length, stepping through it constant, and jumping about in it logarithmic.
#include <benchmark/benchmark.h>

#include <random>

#include "components/sample_tables/appending.h"
#include "components/sample_tables/lookups.h"
#include "components/sample_tables/table_atoms.h"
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

BENCHMARK(ReadTable)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(SequentialLookup)->Arg(1'000)->Arg(1'000'000);
BENCHMARK(RandomLookup)->Arg(1'000)->Arg(1'000'000);

}  // namespace
}  // namespace hvml::samples
