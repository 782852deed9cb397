// Where a media's samples lie, in time and in their data.
//
// Samples and chunks are numbered from 1, the lists are indexed from 0. The lists of a stored table need not agree with
// one another, so whatever is derived from one list is checked before it is used in another.
#pragma once

#include "hvml/samples.h"
#include "support/buffer.h"

namespace hvml::samples {

/// Consecutive samples of one duration, which is at least 1.
struct TimeRun {
  int32_t firstTime;
  int32_t firstSample;
  int32_t sampleCount;
  int32_t sampleDuration;
};

/// Consecutive chunks of one shape. The run lasts until the next one begins.
struct ChunkRun {
  int32_t firstSample;
  int32_t firstChunk;
  int32_t samplesPerChunk;
  int32_t descriptionIndex;
};

struct ShadowPair {
  int32_t sample;
  int32_t shadow;
};

/// The flags that each stored list came with, to be written back.
struct StoredFlags {
  uint32_t descriptions = 0;
  uint32_t timeRuns = 0;
  uint32_t chunkRuns = 0;
  uint32_t syncSamples = 0;
  uint32_t sizes = 0;
  uint32_t chunkOffsets = 0;
  uint32_t shadowPairs = 0;
};

/// Where the last search of each list ended. Playback mostly asks for the same entry again, or for a neighbour.
struct SearchHints {
  size_t timeRun = 0;
  size_t chunkRun = 0;
  size_t syncSample = 0;
  size_t shadowPair = 0;
  int32_t matchedChunk = 1;
};

struct SampleLayout {
  int32_t sampleCount = 0;
  int32_t duration = 0;
  Buffer<TimeRun> timeRuns;
  Buffer<ChunkRun> chunkRuns;
  Buffer<int32_t> chunkOffsets;

  /// The size of every sample, or 0 when `sizeSums` has them.
  int32_t constantSize = 0;
  /// Entry k is the size of samples 1 to k together; entry 0 is 0.
  Buffer<int64_t> sizeSums;

  /// Ascending. Lookups take an empty list to mean that every sample is a sync sample.
  Buffer<int32_t> syncSamples;
  /// Tells appends a list that is still waiting for its first sync sample from no list.
  bool listsSyncSamples = false;

  Buffer<ShadowPair> shadowPairs;  ///< Ascending by sample.
  Buffer<int32_t> shadowList;      ///< The shadow of each sample, as far as the last one that has had one.

  StoredFlags storedFlags;
  mutable SearchHints hints;

  int32_t ChunkCount() const { return static_cast<int32_t>(chunkOffsets.size()); }
  bool HasSample(int64_t sample) const { return sample >= 1 && sample <= sampleCount; }
  bool HasChunk(int64_t chunk) const { return chunk >= 1 && chunk <= ChunkCount(); }
  int32_t OffsetOfChunk(int32_t chunk) const { return chunkOffsets[chunk - 1]; }

  /// The bytes from the start of sample `first` to that of sample `end`, which may be the one after the last.
  int64_t BytesBetween(int64_t first, int64_t end) const {
    if (constantSize != 0) return (end - first) * constantSize;
    return sizeSums[static_cast<size_t>(end - 1)] - sizeSums[static_cast<size_t>(first - 1)];
  }
  int64_t SizeOfSample(int64_t sample) const { return BytesBetween(sample, sample + 1); }
};

/// The part of a data reference that a media's chunks span.
struct DataExtent {
  int32_t start = -1;  ///< Negative while no chunk is known.
  int32_t end = -1;
};

}  // namespace hvml::samples
