// Whatever table is accepted must answer every lookup within its bounds, take more samples, and survive being stored.
#include "components/sample_tables/appending.h"
#include "components/sample_tables/lookups.h"
#include "components/sample_tables/table_atoms.h"
#include "support/atoms.h"

namespace hvml::samples {
namespace {

void Require(bool condition) {
  if (!condition) __builtin_trap();
}

/// Random bytes seldom make several lists that agree, so the input also spells them in short: a length, then small
/// words.
void ExpandShorthand(ByteReader input, ByteWriter& out) {
  for (const FourCc type :
       {kSizesAtom, kTimeRunsAtom, kChunkRunsAtom, kChunkOffsetsAtom, kSyncSamplesAtom, kShadowPairsAtom}) {
    const AtomScope atom(out, type);
    out.U32(0);
    for (int words = 2 + input.U8() % 16; words > 0; --words) {
      const int8_t small = input.I8();
      out.I32(small == INT8_MIN ? input.I32() : small);
    }
  }
}

/// The bytes of a few samples are the sum of theirs, each of which is answered: no size wraps the sum, and no sample
/// that is refused alone is counted within a run.
void CheckRunSize(const SampleLayout& layout, int32_t first, int32_t count) {
  constexpr int32_t kMostChecked = 64;
  const auto whole = SizeOfSamples(layout, first, count);
  if (!whole || count <= 0 || count > kMostChecked) return;
  int64_t sum = 0;
  for (int32_t sample = first; sample < first + count && layout.HasSample(sample); ++sample) {
    const auto one = SizeOfSamples(layout, sample, 1);
    Require(one && *one >= 0);
    sum += *one;
  }
  Require(sum == *whole);
}

void LookUp(const SampleLayout& layout, int32_t number) {
  if (const auto time = FindSampleAtTime(layout, number)) Require(layout.HasSample(time->sample));
  if (const auto chunk = FindChunk(layout, number)) Require(EndOfChunk(layout, *chunk) > chunk->firstSample);
  if (const auto size = SizeOfSamples(layout, number, number)) Require(*size >= 0);
  if (const auto chunk = FindChunkOfSample(layout, number)) {
    Require(layout.HasChunk(chunk->chunk) && chunk->firstSample <= number && number < EndOfChunk(layout, *chunk));
    Require(EndOfLikeSamples(layout, number, INT32_MAX) > number);
    CheckRunSize(layout, chunk->firstSample, number - chunk->firstSample + 1);
  }
  static_cast<void>(FindSampleTime(layout, number));
  for (const bool forward : {false, true}) {
    static_cast<void>(FindSyncSamples(layout, number, forward));
    static_cast<void>(FindShadowPair(layout, number, forward));
    static_cast<void>(FindDescriptionChange(layout, number, 1, forward));
  }
}

void Exercise(ByteView body, TableFormat format) {
  Result<StoredTable> table = ReadSampleTable(body, format);
  if (!table) return;
  SampleLayout& layout = table->layout;
  for (const int32_t number :
       {1, 2, 3, 7, 0, layout.sampleCount, layout.duration / 2, layout.ChunkCount(), INT32_MAX}) {
    LookUp(layout, number);
  }
  LargestSyncGap(layout);

  ByteWriter stored;
  WriteSampleTable(stored, layout, 0, {});
  Require(ReadSampleTable(stored.Written().subspan(kAtomHeaderBytes))->layout.duration == layout.duration);

  SampleReferenceRecord records[] = {{4, 4, 1, 2, 0}, {8, 0, 1, 1, kSampleNotSync}};
  DataExtent extent = {0, INT32_MAX};
  MatchSamples(layout, {records}, extent);
  constexpr int32_t kFewSamples = 10'000;  // Listing the sizes of more only takes time.
  if (layout.sampleCount < kFewSamples && !Failed(AppendSamples(layout, {records}, {0, 600}, extent))) {
    LookUp(layout, layout.sampleCount);
  }
}

}  // namespace
}  // namespace hvml::samples

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace hvml::samples;
  hvml::ByteWriter expanded;
  ExpandShorthand(hvml::ByteView(data, size), expanded);
  for (const TableFormat format : {TableFormat::kCurrent, TableFormat::kOld}) {
    Exercise({data, size}, format);
    Exercise(expanded.Written(), format);
  }
  return 0;
}
