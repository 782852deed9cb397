// Pasting a piece of a movie into itself adds references to bytes that the media already has. They are found here.
#include "components/sample_tables/appending.h"
#include "components/sample_tables/lookups.h"
#include "support/checked.h"

namespace hvml::samples {
namespace {

class Matcher {
 public:
  Matcher(const SampleLayout& layout, const Addition& addition)
      : layout_(layout),
        addition_(addition),
        constantSize_(layout.constantSize != 0 ? addition.realSize(1, layout.constantSize) : 0) {}

  /// The first sample of a place that holds the record. The search goes round from the chunk of the last match.
  std::optional<int32_t> Find(const SampleReferenceRecord& record) const {
    const int32_t sampleSize = SampleSizeOf(record);
    const int32_t chunkCount = layout_.ChunkCount();
    for (int32_t step = 0; step < chunkCount; ++step) {
      const int32_t chunk = (layout_.hints.matchedChunk - 1 + step) % chunkCount + 1;
      const std::optional<int32_t> sample = SampleAtOffset(chunk, record.dataOffset, sampleSize);
      if (sample && Holds(*sample, record)) return sample;
    }
    return std::nullopt;
  }

  /// Whether the samples from `sample` on are exactly those of the record.
  bool Holds(int64_t sample, const SampleReferenceRecord& record) const {
    const int32_t sampleSize = SampleSizeOf(record);
    const int64_t end = sample + record.sampleCount;
    if (!layout_.HasSample(end - 1)) return false;

    for (int64_t offset = record.dataOffset; sample < end;) {
      const auto number = static_cast<int32_t>(sample);
      const Result<ChunkRecord> chunk = FindChunkOfSample(layout_, number);
      if (!chunk || chunk->descriptionIndex != addition_.descriptionIndex) return false;
      if (layout_.OffsetOfChunk(chunk->chunk) + BytesBetween(chunk->firstSample, sample) != offset) return false;
      if (BytesBetween(sample, sample + 1) != sampleSize || !IsTimedAlike(number, record)) return false;

      const int64_t next = EndOfLikeSamples(layout_, number, std::min(end, EndOfChunk(layout_, *chunk)));
      offset += (next - sample) * sampleSize;
      sample = next;
    }
    return true;
  }

 private:
  int32_t SampleSizeOf(const SampleReferenceRecord& record) const {
    return addition_.RealSize(record) / record.sampleCount;
  }

  int64_t BytesBetween(int64_t first, int64_t end) const {
    return layout_.constantSize != 0 ? (end - first) * constantSize_ : layout_.BytesBetween(first, end);
  }

  bool IsTimedAlike(int32_t sample, const SampleReferenceRecord& record) const {
    const Result<SampleTimeRecord> time = FindSampleTime(layout_, sample);
    return time && time->duration == SampleDuration(record) &&
           IsSyncSample(layout_, sample) == addition_.IsSync(record);
  }

  /// The sample of a chunk that a record at `offset` could begin with. Empty samples share their offset with the one
  /// after them, which is meant unless the record's are empty too.
  std::optional<int32_t> SampleAtOffset(int32_t chunkNumber, int32_t offset, int32_t sampleSize) const {
    const int64_t wanted = int64_t{offset} - layout_.OffsetOfChunk(chunkNumber);
    if (wanted < 0) return std::nullopt;
    const Result<ChunkRecord> chunk = FindChunk(layout_, chunkNumber);
    if (!chunk) return std::nullopt;

    const int64_t reach = sampleSize > 0 ? wanted + 1 : wanted;
    const auto endsBefore = [&](int64_t sample) { return BytesBetween(chunk->firstSample, sample + 1) < reach; };
    int64_t low = chunk->firstSample;
    int64_t high = EndOfChunk(layout_, *chunk) - 1;
    if (endsBefore(high)) return std::nullopt;
    while (low < high) {
      const int64_t middle = (low + high) / 2;
      if (endsBefore(middle)) {
        low = middle + 1;
      } else {
        high = middle;
      }
    }
    // For empty samples this is still the one that ends where they begin.
    if (BytesBetween(chunk->firstSample, low) < wanted) ++low;
    if (!layout_.HasSample(low)) return std::nullopt;
    return static_cast<int32_t>(low);
  }

  const SampleLayout& layout_;
  const Addition& addition_;
  int32_t constantSize_;  ///< In real bytes.
};

}  // namespace

std::optional<Match> MatchSamples(const SampleLayout& layout, const Addition& addition, DataExtent extent) {
  const std::span<const SampleReferenceRecord> records = addition.records;
  if (records.empty() || records.front().dataOffset >= extent.end) return std::nullopt;

  const Matcher matcher(layout, addition);
  const std::optional<int32_t> firstSample = matcher.Find(records.front());
  if (!firstSample) return std::nullopt;

  size_t count = 1;
  int64_t sample = int64_t{*firstSample} + records.front().sampleCount;
  while (count < records.size() && matcher.Holds(sample, records[count])) sample += records[count++].sampleCount;
  // What is added next cannot be decoded without its sync sample before it.
  while (count > 0 && count < records.size() && !addition.IsSync(records[count])) --count;
  if (count == 0) return std::nullopt;

  Match match = {.recordCount = static_cast<int32_t>(count),
                 .time = FindSampleTime(layout, *firstSample)->time,
                 .duration = 0,
                 .firstChunk = FindChunkOfSample(layout, *firstSample)->chunk};
  for (const SampleReferenceRecord& record : records.first(count)) {
    match.duration = WrappingAdd(match.duration, WrappingMultiply(record.sampleCount, SampleDuration(record)));
  }
  layout.hints.matchedChunk = match.firstChunk;
  return match;
}

}  // namespace hvml::samples
