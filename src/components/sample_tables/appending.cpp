/*
 * Appends sample references to a layout's tables, all or nothing. AppendSamples checks that the
 * totals stay in range and takes a Checkpoint, then goes over the records twice: AppendRecord
 * extends sizes, sync list, time runs and totals, and AppendChunks stores the chunks that a
 * Chunker cuts from the same records. That order matters, because the Chunker shrinks a record
 * while splitting it, and the first pass has to see it whole. If a list cannot grow, the scope
 * exit puts the layout back, and the caller's extent stays as it was.
 */
#include "components/sample_tables/appending.h"

#include "support/checked.h"
#include "support/scope.h"

namespace hvml::samples {
namespace {

constexpr int32_t kDefaultMaxChunkSize = 0x100000;
constexpr int32_t kDefaultChunksPerSecond = 3;

using Records = std::span<SampleReferenceRecord>;

int32_t SampleSize(const SampleReferenceRecord& record) { return record.dataSize / record.sampleCount; }
int64_t DurationOf(const SampleReferenceRecord& record) { return int64_t{record.sampleCount} * SampleDuration(record); }

/// Whether the sample count and the duration stay within 32 bits.
bool HasRoomFor(const SampleLayout& layout, Records records) {
  int64_t samples = layout.sampleCount;
  int64_t duration = layout.duration;
  return std::ranges::all_of(records, [&](const SampleReferenceRecord& record) {
    samples += record.sampleCount;
    duration += DurationOf(record);
    // The sample count stays below the maximum so that the number after the last sample still fits
    // in 32 bits.
    return samples < INT32_MAX && duration <= INT32_MAX;
  });
}

/// A stored table without samples may have any runs at all.
void DropUnusedLists(SampleLayout& layout) {
  layout.duration = 0;
  layout.timeRuns.Clear();
  layout.chunkRuns.Clear();
  layout.chunkOffsets.Clear();
  layout.sizeSums.Clear();
  layout.syncSamples.Clear();
  layout.listsSyncSamples = false;
}

/// All that it takes to undo an append, since lists only grow.
class Checkpoint {
 public:
  // Of the entries already there, only the last time run is copied, because AppendTimes raises its
  // count in place. The other lists just gain entries at the end, so their old lengths suffice.
  explicit Checkpoint(const SampleLayout& layout)
      : sampleCount_(layout.sampleCount),
        duration_(layout.duration),
        constantSize_(layout.constantSize),
        listsSyncSamples_(layout.listsSyncSamples),
        lastTimeRun_(layout.timeRuns.empty() ? TimeRun{} : layout.timeRuns.back()),
        timeRuns_(layout.timeRuns.size()),
        chunkRuns_(layout.chunkRuns.size()),
        chunks_(layout.chunkOffsets.size()),
        sizeSums_(layout.sizeSums.size()),
        syncSamples_(layout.syncSamples.size()) {}

  void Restore(SampleLayout& layout) const {
    layout.sampleCount = sampleCount_;
    layout.duration = duration_;
    layout.constantSize = constantSize_;
    layout.listsSyncSamples = listsSyncSamples_;
    layout.timeRuns.Truncate(timeRuns_);
    layout.chunkRuns.Truncate(chunkRuns_);
    layout.chunkOffsets.Truncate(chunks_);
    layout.sizeSums.Truncate(sizeSums_);
    layout.syncSamples.Truncate(syncSamples_);
    if (timeRuns_ > 0) layout.timeRuns.back() = lastTimeRun_;
  }

 private:
  int32_t sampleCount_, duration_, constantSize_;
  bool listsSyncSamples_;
  TimeRun lastTimeRun_;
  size_t timeRuns_, chunkRuns_, chunks_, sizeSums_, syncSamples_;
};

// Each of the following answers false when there is no room.

bool ExtendSums(Buffer<int64_t>& sums, int32_t sampleCount, int32_t sampleSize) {
  // An empty list also gains an entry 0, the base of the sums, so that entry n covers samples 1 to
  // n. Two samples of 5 bytes make three entries: base, base + 5 and base + 10.
  const size_t first = std::max<size_t>(sums.size(), 1);
  if (!sums.Resize(uint64_t{first} + sampleCount)) return false;
  for (size_t sample = first; sample < sums.size(); ++sample) sums[sample] = sums[sample - 1] + sampleSize;
  return true;
}

// A non-zero constantSize stands for the whole size list; at zero the sums are in use. The first
// record of another size writes out the sums of all earlier samples: after 3 samples of 4 bytes, 2
// samples of 6 bytes make the sums 4, 8, 12 and then 18, 24.
bool AppendSizes(SampleLayout& layout, const SampleReferenceRecord& record) {
  const int32_t size = SampleSize(record);
  if (layout.sampleCount == 0) layout.constantSize = size;
  if (layout.constantSize != 0) {
    if (layout.constantSize == size) return true;
    if (!ExtendSums(layout.sizeSums, layout.sampleCount, std::exchange(layout.constantSize, 0))) return false;
  }
  return ExtendSums(layout.sizeSums, record.sampleCount, size);
}

bool ListSyncSamples(Buffer<int32_t>& list, int32_t first, int32_t count) {
  const size_t listed = list.size();
  if (!list.Resize(uint64_t{listed} + count)) return false;
  for (int32_t i = 0; i < count; ++i) list[listed + i] = first + i;
  return true;
}

// As long as only sync samples arrive, no list is kept. The first other record lists all samples
// before it and leaves out its own. Three sync samples, two others and one more sync sample end up
// as 1, 2, 3, 6.
bool AppendSyncState(SampleLayout& layout, int32_t sampleCount, bool sync) {
  if (layout.listsSyncSamples) return !sync || ListSyncSamples(layout.syncSamples, layout.sampleCount + 1, sampleCount);
  if (sync) return true;
  layout.listsSyncSamples = true;
  return ListSyncSamples(layout.syncSamples, 1, layout.sampleCount);
}

// A new run starts at the layout's present duration and sample count, so this has to run before
// AppendRecord advances them.
bool AppendTimes(SampleLayout& layout, const SampleReferenceRecord& record) {
  if (!layout.timeRuns.empty() && layout.timeRuns.back().sampleDuration == SampleDuration(record)) {
    int32_t& count = layout.timeRuns.back().sampleCount;
    count = WrappingAdd(count, record.sampleCount);
    return true;
  }
  return layout.timeRuns.Push({layout.duration, layout.sampleCount + 1, record.sampleCount, SampleDuration(record)});
}

// A false answer can leave some lists longer than others; the Checkpoint in AppendSamples clears
// that up.
bool AppendRecord(SampleLayout& layout, const SampleReferenceRecord& record, bool sync) {
  if (!AppendSizes(layout, record) || !AppendSyncState(layout, record.sampleCount, sync)) return false;
  if (!AppendTimes(layout, record)) return false;
  layout.sampleCount += record.sampleCount;
  layout.duration = static_cast<int32_t>(layout.duration + DurationOf(record));
  return true;
}

struct Chunk {
  int32_t offset;
  int64_t size;
  int64_t duration;
  int32_t sampleCount;
};

/// Cuts an addition into chunks.
class Chunker {
 public:
  Chunker(const Addition& addition, ChunkLimits limits)
      : addition_(addition), limits_(limits), left_(addition.records) {}

  bool Done() const { return left_.empty(); }

  // Must not be called once Done() holds, as it takes the front record unchecked.
  Chunk Next() {
    SampleReferenceRecord& first = left_.front();
    Chunk chunk = ChunkOf(first);
    const bool grouping = !(addition_.flags & kAppendChunkPerRecord);
    // Where the real size differs from the recorded one, only the derived handler knows where samples can be parted.
    if (grouping && chunk.size > MaxSize() && chunk.size == first.dataSize && first.sampleCount > 1) {
      // At least one sample goes into a chunk, however large it is, or the cutting would never
      // end. With a limit of 1000, ten samples of 300 bytes leave as 3, 3, 3 and a rest of 1,
      // which following records may join.
      const int32_t fitting = std::max(MaxSize() / std::max(SampleSize(first), 1), 1);
      if (fitting < first.sampleCount) return SplitOff(first, fitting);
    }
    for (left_ = left_.subspan(1); grouping && !Done() && Join(chunk, left_.front());) left_ = left_.subspan(1);
    return chunk;
  }

 private:
  int32_t MaxSize() const { return limits_.maxSize > 0 ? limits_.maxSize : kDefaultMaxChunkSize; }

  Chunk ChunkOf(const SampleReferenceRecord& record) const {
    return {record.dataOffset, addition_.RealSize(record), DurationOf(record), record.sampleCount};
  }

  // Changes the caller's record, which then begins where the split-off part ends. Bytes left over
  // by the division in SampleSize stay with the last part.
  static Chunk SplitOff(SampleReferenceRecord& record, int32_t sampleCount) {
    const int32_t size = sampleCount * SampleSize(record);
    const Chunk front = {record.dataOffset, size, int64_t{sampleCount} * SampleDuration(record), sampleCount};
    record.dataOffset = WrappingAdd(record.dataOffset, size);
    record.dataSize -= size;
    record.sampleCount -= sampleCount;
    return front;
  }

  // A given size limit may be reached exactly and ignores duration. The default bounds must both
  // be undercut: at a time scale of 600, a joined chunk has to last less than 200.
  bool Fits(const Chunk& chunk) const {
    if (limits_.maxSize > 0) return chunk.size <= limits_.maxSize;
    return chunk.size < kDefaultMaxChunkSize && chunk.duration < limits_.timeScale / kDefaultChunksPerSecond;
  }

  // Only data that follows without a gap can share a chunk. On false, `chunk` is unchanged and the
  // record starts the next one.
  bool Join(Chunk& chunk, const SampleReferenceRecord& record) const {
    if (record.dataOffset != chunk.offset + chunk.size) return false;
    const Chunk next = ChunkOf(record);
    const Chunk joined = {chunk.offset, chunk.size + next.size, chunk.duration + next.duration,
                          chunk.sampleCount + next.sampleCount};
    if (!Fits(joined)) return false;
    chunk = joined;
    return true;
  }

  const Addition& addition_;
  ChunkLimits limits_;
  Records left_;
};

/// Whether `next` says nothing that `run` does not.
bool Continues(const ChunkRun& run, const ChunkRun& next) {
  // A run from chunk 1 and sample 1 with 10 samples per chunk expects chunk 4 to begin at sample
  // 31. If the layout's last chunk was not full, the new one begins sooner and needs its own run.
  const int64_t samplesInRun = (int64_t{next.firstChunk} - run.firstChunk) * run.samplesPerChunk;
  return run.samplesPerChunk == next.samplesPerChunk && run.descriptionIndex == next.descriptionIndex &&
         run.firstSample + samplesInRun == next.firstSample;
}

bool AppendChunks(SampleLayout& layout, const Addition& addition, ChunkLimits limits, int32_t firstSample,
                  DataExtent& extent) {
  for (Chunker chunker(addition, limits); !chunker.Done();) {
    const Chunk chunk = chunker.Next();
    if (!layout.chunkOffsets.Push(chunk.offset)) return false;
    const ChunkRun run = {firstSample, layout.ChunkCount(), chunk.sampleCount, addition.descriptionIndex};
    const bool continued = !layout.chunkRuns.empty() && Continues(layout.chunkRuns.back(), run);
    if (!continued && !layout.chunkRuns.Push(run)) return false;
    firstSample += chunk.sampleCount;

    if (extent.start < 0 || chunk.offset < extent.start) extent.start = chunk.offset;
    extent.end = std::max(extent.end, Saturate<int32_t>(chunk.offset + chunk.size));
  }
  return true;
}

}  // namespace

Error AppendSamples(SampleLayout& layout, const Addition& addition, ChunkLimits limits, DataExtent& extent) {
  if (layout.sampleCount == 0) DropUnusedLists(layout);
  if (addition.records.empty()) return Error::kNone;
  if (!HasRoomFor(layout, addition.records)) return Error::kBadParameter;

  const Checkpoint before(layout);
  ScopeExit undo([&] { before.Restore(layout); });
  // Taken before the loop, which advances the sample count.
  const int32_t firstSample = layout.sampleCount + 1;
  for (const SampleReferenceRecord& record : addition.records) {
    if (!AppendRecord(layout, record, addition.IsSync(record))) return Error::kOutOfMemory;
  }
  DataExtent widened = extent;
  if (!AppendChunks(layout, addition, limits, firstSample, widened)) return Error::kOutOfMemory;

  undo.Dismiss();
  extent = widened;
  return Error::kNone;
}

}  // namespace hvml::samples
