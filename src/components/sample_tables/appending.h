// Adding sample references to a layout, or finding that it has them already.
#pragma once

#include <functional>
#include <optional>

#include "components/sample_tables/sample_layout.h"
#include "support/result.h"

namespace hvml::samples {

/// References that share one description.
struct Addition {
  std::span<SampleReferenceRecord> records;
  int32_t descriptionIndex = 1;
  uint16_t flags = 0;  ///< SampleFlags.
  /// The bytes that samples of a recorded size really take. Sound, for one, records frames instead of bytes.
  std::function<int32_t(int32_t sampleCount, int32_t recordedSize)> realSize = [](int32_t, int32_t size) {
    return size;
  };

  int32_t RealSize(const SampleReferenceRecord& record) const { return realSize(record.sampleCount, record.dataSize); }
  bool IsSync(const SampleReferenceRecord& record) const { return !((flags | record.flags) & kSampleNotSync); }
};

constexpr int32_t SampleDuration(const SampleReferenceRecord& record) { return std::max(record.durationPerSample, 1); }

/// Whether the record has samples and no negative size, as everything below demands.
constexpr bool IsWellFormed(const SampleReferenceRecord& record) {
  return record.sampleCount >= 1 && record.dataSize >= 0;
}

struct ChunkLimits {
  int32_t maxSize;  ///< 0 bounds a chunk to a megabyte and a third of a second instead.
  int32_t timeScale;
};

/// Adds all of the samples and widens the extent of their data, or changes neither. A record that is split over several
/// chunks is left describing its last part.
Error AppendSamples(SampleLayout& layout, const Addition& addition, ChunkLimits limits, DataExtent& extent);

struct Match {
  int32_t recordCount;
  int32_t time;
  int32_t duration;
  int32_t firstChunk;
};

/// Finds as many leading records as possible among the layout's samples, one right after the other. Unless that is all
/// of them, the records left over begin with a sync sample.
std::optional<Match> MatchSamples(const SampleLayout& layout, const Addition& addition, DataExtent extent);

}  // namespace hvml::samples
