/*
 * Answers questions about the sample table: which sample plays at a time, which chunk holds it,
 * how many bytes a range takes and where the nearest sync samples are. The plain lookups read the
 * layout directly and report an error when the handler has no table. The combined ones, such as
 * ScanChunks and DataSizeOfRange, put their partial questions to the handler's target, so a target
 * that overrides a basic lookup changes their results too. Keep that split: a basic lookup that
 * asked the target for itself would come back to where it started.
 */
#include "components/standard_handler/table_lookups.h"

#include "components/common/ask_target.h"
#include "components/sample_tables/shadows.h"
#include "components/standard_handler/descriptions.h"
#include "support/checked.h"

namespace hvml::standard_handler {
namespace {

/// The chunks that lie first and last in their data; 0 while none has been seen.
struct OutermostChunks {
  // Zero can stand for none because chunks are numbered from 1.
  int32_t lowest = 0;
  int32_t highest = 0;

  void Include(const samples::SampleLayout& layout, int32_t firstChunk, int32_t lastChunk) {
    for (int32_t chunk = firstChunk; chunk <= lastChunk && layout.HasChunk(chunk); ++chunk) {
      const int32_t offset = layout.OffsetOfChunk(chunk);
      // Among chunks at the same offset the lowest stays the first one seen and the highest
      // becomes the last: chunks 1 and 2, both at 100, give 1 and 2. Chunk order says nothing
      // about offsets, so each chunk is compared.
      if (lowest == 0 || offset < layout.OffsetOfChunk(lowest)) lowest = chunk;
      if (highest == 0 || offset >= layout.OffsetOfChunk(highest)) highest = chunk;
    }
  }
};

}  // namespace

Error SampleCountInTable(const Handler& handler, int32_t* count) {
  Deliver(count, TRY(handler.Table())->layout.sampleCount);
  return Error::kNone;
}

Error ChunkCountInTable(const Handler& handler, int32_t* count) {
  Deliver(count, TRY(handler.Table())->layout.ChunkCount());
  return Error::kNone;
}

Error SyncSampleCountInTable(const Handler& handler, int32_t* count) {
  const samples::SampleLayout& layout = TRY(handler.Table())->layout;
  // A table without a sync list means that every sample is a sync sample, so 300 samples count as
  // 300 and not as 0.
  Deliver(count, layout.syncSamples.empty() ? layout.sampleCount : static_cast<int32_t>(layout.syncSamples.size()));
  return Error::kNone;
}

Error LookupTime(const Handler& handler, int32_t time, SampleTimeRecord* found) {
  return DeliverResult(found, samples::FindSampleAtTime(TRY(handler.Table())->layout, time));
}

Error LookupSampleNumber(const Handler& handler, int32_t sample, SampleTimeRecord* found) {
  return DeliverResult(found, samples::FindSampleTime(TRY(handler.Table())->layout, sample));
}

Error LookupSampleChunk(const Handler& handler, int32_t sample, ChunkRecord* found) {
  return DeliverResult(found, samples::FindChunkOfSample(TRY(handler.Table())->layout, sample));
}

Error LookupChunk(const Handler& handler, int32_t chunk, ChunkRecord* found) {
  return DeliverResult(found, samples::FindChunk(TRY(handler.Table())->layout, chunk));
}

Error LookupSyncSamples(const Handler& handler, int32_t sample, int16_t forward, int32_t* previous, int32_t* next,
                        int16_t* isSync) {
  const samples::SampleLayout& layout = TRY(handler.Table())->layout;
  const samples::Neighbours found = TRY(samples::FindSyncSamples(layout, sample, forward));
  Deliver(previous, found.previous);
  Deliver(next, found.next);
  Deliver(isSync, found.listed);
  return Error::kNone;
}

Error LookupShadowSyncPair(const Handler& handler, int32_t sample, int16_t forward, int16_t* found, int32_t* shadow,
                           int32_t* previous, int32_t* next) {
  const samples::SampleLayout& layout = TRY(handler.Table())->layout;
  const samples::ShadowNeighbours pair = TRY(samples::FindShadowPair(layout, sample, forward));
  // An empty list gets an answer of its own, so the caller can tell it from a list in which this
  // sample does not occur.
  Deliver(found, layout.shadowPairs.empty() ? kNoShadowPairs : pair.listed);
  Deliver(shadow, pair.shadow);
  Deliver(previous, pair.previous);
  Deliver(next, pair.next);
  return Error::kNone;
}

Error NextDescriptionChange(const Handler& handler, int32_t sample, int32_t descriptionIndex, int16_t forward,
                            int32_t* change) {
  const SampleTable* table = TRY(handler.Table());
  // With fewer than two descriptions nothing can change, so the answer is the place just outside
  // the samples: the number after the last one going forward, 0 going backward. The sample number
  // is not looked at in this case.
  if (table->descriptions.size() < 2) {
    Deliver(change, forward ? samples::NumberAfterLastSample(table->layout) : 0);
    return Error::kNone;
  }
  const ChunkRecord chunk = TRY(ask::ChunkOf(handler, sample));
  // Zero asks for the description that the sample itself has.
  if (descriptionIndex == 0) descriptionIndex = chunk.descriptionIndex;
  return DeliverResult(change, samples::FindDescriptionChange(table->layout, sample, descriptionIndex, forward));
}

Error SizeOfSamples(const Handler& handler, int32_t first, int32_t count, int32_t* size) {
  return DeliverResult(size, samples::SizeOfSamples(TRY(handler.Table())->layout, first, count));
}

Error ChunkOffsetAndSize(const Handler& handler, int32_t chunk, int32_t* size, int32_t* offset) {
  const samples::SampleLayout& layout = TRY(handler.Table())->layout;
  // Checked first because the offset is read straight from the layout by chunk number.
  if (!layout.HasChunk(chunk)) return Error::kBadChunkNumber;
  const ChunkRecord record = TRY(ask::Chunk(handler, chunk));
  Deliver(offset, layout.OffsetOfChunk(chunk));
  // Callers that want the offset alone, as ReferenceFrom does, are spared adding up the sample
  // sizes.
  if (!size) return Error::kNone;
  const auto sampleCount = static_cast<int32_t>(samples::EndOfChunk(layout, record) - record.firstSample);
  return DeliverResult(size, ask::SizeOf(handler, record.firstSample, sampleCount));
}

Error ScanSyncTable(const Handler& handler, int32_t* largestGap) {
  Deliver(largestGap, samples::LargestSyncGap(TRY(handler.Table())->layout));
  return Error::kNone;
}

Error SyncSampleTimeInTable(const Handler& handler, int32_t time, int32_t* syncTime) {
  // The table is required even for time 0, which is otherwise answered without a lookup.
  TRY(handler.Table());
  if (time == 0) return DeliverResult<int32_t>(syncTime, 0);
  const SampleTimeRecord at = TRY(ask::SampleAt(handler, time));
  // A sample that is not itself listed falls back to the sync sample before it.
  const samples::Neighbours syncs = TRY(ask::SyncSamplesOf(handler, at.sample, true));
  // Not `at.time`: in compressed sound the sample found is the first of its packet.
  return DeliverResult(syncTime, ask::StartOf(handler, syncs.listed ? at.sample : syncs.previous));
}

// Goes through the samples in runs of one description, because the description is what names the
// data reference. If the first run has samples 1 to 40, change is 41, the chunks of samples 1 and
// 40 bound the run, and the next round starts at 41.
Error ScanChunks(const Handler& handler, int16_t dataReferenceIndex, int32_t* start, int32_t* end) {
  const samples::SampleLayout& layout = TRY(handler.Table())->layout;
  OutermostChunks outermost;
  for (int32_t sample = 1; layout.HasSample(sample);) {
    const ChunkRecord first = TRY(ask::ChunkOf(handler, sample));
    const int32_t change = TRY(ask::DescriptionChange(handler, sample, 0, true));
    // The change must lie further on, or the loop would stay at the same sample for good.
    if (change <= sample) return Error::kBadSampleNumber;
    if (TRY(DataReferenceOfDescription(handler, first.descriptionIndex)) == dataReferenceIndex) {
      outermost.Include(layout, first.chunk, TRY(ask::ChunkOf(handler, change - 1)).chunk);
    }
    sample = change;
  }
  // Still 0 when no chunk belongs to the data reference, and there is no range to report.
  if (outermost.highest == 0) return Error::kBadParameter;

  int32_t lastSize = 0;
  int32_t lastOffset = 0;
  TRY(media_handler::ChunkOffsetAndSize(handler.target, outermost.highest, &lastSize, &lastOffset));
  Deliver(start, layout.OffsetOfChunk(outermost.lowest));
  // The end lies after the last byte of the highest chunk: offset 5000 and size 800 give 5800.
  Deliver(end, Saturate<int32_t>(int64_t{lastOffset} + lastSize));
  return Error::kNone;
}

Error GetSampleChunkInfo(const Handler& handler, int32_t sample, int16_t forward, int32_t* chunk, int32_t* offset,
                         int32_t* size, Handle* descriptionCopy, int32_t* descriptionIndex, int32_t* indexInChunk,
                         int32_t* samplesPerChunk, int32_t* neighbour) {
  const int32_t chunkCount = TRY(handler.Table())->layout.ChunkCount();
  const ChunkRecord own = TRY(ask::ChunkOf(handler, sample));
  Deliver(chunk, own.chunk);
  Deliver(descriptionIndex, own.descriptionIndex);
  // Counted from 0, unlike sample and chunk numbers.
  Deliver(indexInChunk, sample - own.firstSample);
  Deliver(samplesPerChunk, own.samplesPerChunk);

  int32_t measured = own.chunk;
  // Asking for the neighbour also changes whose offset and size are delivered: they are then the
  // neighbour's, while the other values stay with the sample's own chunk. At either end the chunk
  // is its own neighbour, so with 5 chunks, forward from 5 gives 5.
  if (neighbour) *neighbour = measured = forward ? std::min(own.chunk + 1, chunkCount) : std::max(own.chunk - 1, 1);
  if (offset || size) TRY(media_handler::ChunkOffsetAndSize(handler.target, measured, size, offset));

  if (!descriptionCopy) return Error::kNone;
  TRY(media_handler::GetDescriptionHandle(handler.target, own.descriptionIndex, descriptionCopy));
  // The handle just fetched is replaced by a duplicate, so the caller's changes do not reach the
  // description in the table.
  return DuplicateHandleInPlace(descriptionCopy);
}

// One sample is the smallest unit here, so CutToBudget may cut a run after any sample unless a
// target gives a larger granule.
Error GetSampleGranule(const Handler& handler, int32_t /*time*/, int32_t* granule) {
  Deliver(granule, 1);
  return handler.Table().error();
}

Error AdjustSampleCount(const Handler& handler, Handle /*description*/, int32_t /*sampleCount*/, int32_t size,
                        int32_t* bytes) {
  Deliver(bytes, size);
  return handler.Table().error();
}

// The results are delivered even when the lookup fails; they are 0 then, unless the call had
// filled in the record.
Error TimeOfSample(const Handler& handler, int32_t sample, int32_t* time, int32_t* duration) {
  SampleTimeRecord found{};
  const Error error = media_handler::LookupSampleNumber(handler.target, sample, &found);
  Deliver(time, found.time);
  Deliver(duration, found.duration);
  return error;
}

Error SampleAtTime(const Handler& handler, int32_t time, int32_t* sample, int32_t* sampleTime, int32_t* duration) {
  const SampleTimeRecord found = TRY(ask::SampleAt(handler, time));
  Deliver(sample, found.sample);
  Deliver(sampleTime, found.time);
  Deliver(duration, found.duration);
  return Error::kNone;
}

Error DataSizeOfRange(const Handler& handler, int32_t time, int32_t duration, int32_t* size) {
  const int32_t start = std::max(time, 0);
  // The sum is made in 64 bits and held to the int32_t range, so a huge duration means up to the
  // end of the media.
  const int32_t end = std::min(Saturate<int32_t>(int64_t{start} + duration), handler.duration);
  if (start > end) return Error::kNone;

  int32_t first = 0;
  TRY(media_handler::SampleAtTime(handler.target, start, &first, nullptr, nullptr));
  int32_t last = first;
  // The end is exclusive: 50 units from time 100 reach to 149. When the range is one unit or less,
  // the first sample is also the last and no second lookup is needed.
  if (start < end - 1) TRY(media_handler::SampleAtTime(handler.target, end - 1, &last, nullptr, nullptr));
  // Both samples are included, so 4 to 6 makes 3.
  return DeliverResult(size, ask::SizeOf(handler, first, last - first + 1));
}

Error GetShadowSyncPair(const Handler& handler, int32_t sample, int32_t* shadow) {
  int16_t found = 0;
  int32_t nearest = 0;
  TRY(media_handler::LookupShadowSyncPair(handler.target, sample, true, &found, &nearest, nullptr, nullptr));
  // Only a positive answer means that the pair is this sample's own. Otherwise nearest may belong
  // to another sample and 0 is given instead.
  Deliver(shadow, found > 0 ? nearest : 0);
  return Error::kNone;
}

Error GetShadowSync(const Handler& handler, int32_t sample, int32_t* shadow) {
  return DeliverResult(shadow, samples::GetListedShadow(TRY(handler.Table())->layout, sample));
}

Error FindShadowSync(const Handler& handler, int32_t shadow, int32_t* sample) {
  return DeliverResult(sample, samples::FindListedShadow(TRY(handler.Table())->layout, shadow));
}

}  // namespace hvml::standard_handler
