// Questions about a sample layout. None allocates; each takes constant time near the one before, else logarithmic time.
#pragma once

#include "components/sample_tables/sample_layout.h"
#include "support/result.h"

namespace hvml::samples {

Result<SampleTimeRecord> FindSampleAtTime(const SampleLayout& layout, int32_t time);
Result<SampleTimeRecord> FindSampleTime(const SampleLayout& layout, int32_t sample);

Result<ChunkRecord> FindChunkOfSample(const SampleLayout& layout, int32_t sample);
Result<ChunkRecord> FindChunk(const SampleLayout& layout, int32_t chunk);
/// The number after the last sample of a chunk.
int64_t EndOfChunk(const SampleLayout& layout, const ChunkRecord& chunk);

/// The size of `count` samples, or of as many as there are.
Result<int32_t> SizeOfSamples(const SampleLayout& layout, int32_t first, int32_t count);

/// The listed samples on either side of one. A listed sample is its own `previous` when looking forwards and its own
/// `next` when looking backwards; at the ends of the list the nearest entry stands in for a missing one.
struct Neighbours {
  bool listed;
  int32_t previous;  ///< 0 before the first entry.
  int32_t next;
};

Result<Neighbours> FindSyncSamples(const SampleLayout& layout, int32_t sample, bool forward);
bool IsSyncSample(const SampleLayout& layout, int32_t sample);
int32_t LargestSyncGap(const SampleLayout& layout);

struct ShadowNeighbours : Neighbours {
  int32_t shadow;  ///< That of the nearest pair at or before the sample.
};

/// All zero for a layout without pairs.
Result<ShadowNeighbours> FindShadowPair(const SampleLayout& layout, int32_t sample, bool forward);

/// The first sample of the nearest chunk run, from that of `sample` on, with another description than the given one.
/// Without such a run, the number after the last sample forwards and 0 backwards.
Result<int32_t> FindDescriptionChange(const SampleLayout& layout, int32_t sample, int32_t descriptionIndex,
                                      bool forward);
int32_t NumberAfterLastSample(const SampleLayout& layout);

/// The first sample after `sample` that has another size, sync state or time run; `limit` if none before it has.
int64_t EndOfLikeSamples(const SampleLayout& layout, int32_t sample, int64_t limit);

}  // namespace hvml::samples
