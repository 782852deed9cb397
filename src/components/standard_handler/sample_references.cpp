/*
 * Turns sample tables into references, which are runs of like samples that lie together in one
 * chunk, and sums them up in a table of how far into the data each time step reaches.
 * GetReferences finds the run at a time, then steps from run to run by sample number, with
 * ReferenceFrom measuring each. ReadOneReference and MakeTimeTable do not call it directly but go
 * through the handler's target, so a target that answers these calls itself decides what they see.
 * MakeTimeTable relies on references arriving in time order.
 */
#include "components/common/ask_target.h"
#include "components/standard_handler/descriptions.h"
#include "components/standard_handler/reading_samples.h"
#include "support/checked.h"

namespace hvml::standard_handler {
namespace {

/// The sample that a reference begins with.
struct RunStart {
  SampleTimeRecord timing;
  ChunkRecord chunk;
  bool sync;
};

// The first run is looked up through the target, while RunStartAtSample reads the layout directly
// for the runs after it.
Result<RunStart> RunStartAtTime(const Handler& handler, int32_t time) {
  const SampleTimeRecord timing = TRY(ask::SampleAt(handler, time));
  const ChunkRecord chunk = TRY(ask::ChunkOf(handler, timing.sample));
  return RunStart{timing, chunk, TRY(ask::SyncSamplesOf(handler, timing.sample, true)).listed};
}

Result<RunStart> RunStartAtSample(const samples::SampleLayout& layout, int32_t sample) {
  const SampleTimeRecord timing = TRY(samples::FindSampleTime(layout, sample));
  const ChunkRecord chunk = TRY(samples::FindChunkOfSample(layout, sample));
  return RunStart{timing, chunk, samples::IsSyncSample(layout, sample)};
}

// The run ends at whichever comes first: the sample limit, the end of the chunk or a sample that
// differs. Both limits are exclusive: from sample 5, with a chunk that ends before 9 and a limit
// of 20, at most samples 5 to 8 are taken.
Result<SampleReferenceRecord> ReferenceFrom(const Handler& handler, const RunStart& start, int64_t sampleLimit) {
  const samples::SampleLayout& layout = handler.table.Get()->layout;
  const int32_t first = start.timing.sample;
  const int64_t limit = std::min(sampleLimit, samples::EndOfChunk(layout, start.chunk));
  const auto count = static_cast<int32_t>(samples::EndOfLikeSamples(layout, first, limit) - first);

  int32_t chunkOffset = 0;
  TRY(media_handler::ChunkOffsetAndSize(handler.target, start.chunk.chunk, nullptr, &chunkOffset));
  const int32_t offsetInChunk = TRY(ask::OffsetInChunk(handler, start.chunk, first));
  // A chunk said to lie 2 GB or more into its data would wrap round to the bytes of another.
  const std::optional<int32_t> dataOffset = CheckedAdd<int32_t>(chunkOffset, offsetInChunk);
  // A negative chunk offset is refused as well, because adding to it could give a plausible place
  // without overflowing.
  if (chunkOffset < 0 || !dataOffset) return Error::kInvalidMovieData;
  const int32_t size = TRY(ask::SizeOf(handler, first, count));
  return SampleReferenceRecord{.dataOffset = *dataOffset,
                               .dataSize = size,
                               .durationPerSample = start.timing.duration,
                               .sampleCount = count,
                               .flags = start.sync ? uint16_t{0} : uint16_t{kSampleNotSync}};
}

/// The cells of MakeTimeTable: a row for each data reference, filled from left to right.
class TimeTable {
 public:
  // The cells start at 0, which is what a row keeps when no reference falls in it.
  Error Allocate(Handle table, int32_t rows, int32_t columns) {
    TRY(TryResizeHandle(table, int64_t{rows} * columns * int64_t{sizeof(int32_t)}));
    if (!filled_.Resize(rows)) return Error::kOutOfMemory;
    std::ranges::fill(BytesOf(table), 0);
    table_ = table;
    columns_ = columns;
    return Error::kNone;
  }

  /// Steps in which nothing new starts need what the next one needs.
  void Raise(int32_t row, int32_t column, int32_t dataEnd) {
    int32_t* cells = Row(row);
    int32_t& filled = filled_[row];
    cells[column] = std::max(cells[column], dataEnd);
    // If column 0 holds 500 and 900 is raised in column 3, columns 1 to 3 all become 900. A later
    // 700 in column 3 changes nothing. This works because columns arrive in rising order, so a
    // cell left behind is final.
    for (; filled <= column; ++filled) cells[filled] = cells[column];
  }

  // Belongs after the last Raise, since it does not move filled_. Steps after a row's last
  // reference repeat its last value, and rows without references are skipped because they have no
  // value to repeat.
  void ExtendRows() {
    for (size_t row = 0; row < filled_.size(); ++row) {
      int32_t* cells = Row(row);
      if (const int32_t filled = filled_[row]) std::fill(cells + filled, cells + columns_, cells[filled - 1]);
    }
  }

 private:
  int32_t* Row(size_t row) const { return table_.Data<int32_t>() + row * columns_; }

  Handle table_ = nullptr;
  int32_t columns_ = 0;
  Buffer<int32_t> filled_;  ///< How many cells of each row have their value.
};

/// Calls `visit(dataReferenceIndex, time, record)` for the references that start from `start` on and before `end`.
Error VisitReferences(const Handler& handler, int32_t start, int32_t end, auto visit) {
  constexpr int32_t kBatch = 10;
  // Kept in 64 bits so that the sum of durations cannot wrap. The cast below is harmless because
  // next is less than end here.
  for (int64_t next = start; next < end;) {
    SampleReferenceRecord records[kBatch];
    int32_t batchTime = 0;
    int32_t descriptionIndex = 0;
    int32_t count = 0;
    TRY(media_handler::ReadSampleReferences(handler.target, static_cast<int32_t>(next), &batchTime, nullptr,
                                            &descriptionIndex, 0, 0, kBatch, records, &count));
    // A batch has one description index, so one data reference serves all its records.
    const int16_t dataReference = TRY(DataReferenceOfDescription(handler, descriptionIndex));

    int64_t time = batchTime;
    for (const SampleReferenceRecord& record : std::span(records, count)) {
      if (time >= end) break;
      // A start in the middle of a sample gets a batch that begins earlier, and the reference that
      // began before start is passed over.
      if (time >= start) visit(dataReference, static_cast<int32_t>(time), record);
      time += int64_t{record.durationPerSample} * record.sampleCount;
    }
    // Without progress, from an empty batch or from durations of 0, the same batch would be asked
    // for again without end.
    if (time <= next) return Error::kInvalidTime;
    next = time;
  }
  return Error::kNone;
}

}  // namespace

Error GetReferences(const Handler& handler, int32_t time, int32_t* sampleTime, Handle description,
                    int32_t* descriptionIndex, int32_t maxSamples, int32_t maxDuration, int32_t maxRecords,
                    SampleReferenceRecord* records, int32_t* recordCount) {
  Deliver(recordCount, 0);
  const samples::SampleLayout& layout = TRY(handler.Table())->layout;
  const RunStart first = TRY(RunStartAtTime(handler, time));
  Deliver(sampleTime, first.timing.time);
  Deliver(descriptionIndex, first.chunk.descriptionIndex);
  if (description) TRY(GetSampleDescription(handler, first.chunk.descriptionIndex, description));
  if (!records || maxRecords < 1) return Error::kNone;

  // Exclusive: from sample 5, a maxSamples of 3 gives 8, so 5, 6 and 7 qualify.
  const int64_t sampleLimit = maxSamples > 0 ? int64_t{first.timing.sample} + maxSamples : INT64_MAX;
  const int64_t timeLimit = maxDuration > 0 ? int64_t{first.timing.time} + maxDuration : layout.duration;
  // Taken whatever the time limit says, and a failure here is the caller's, unlike one in a later
  // record.
  records[0] = TRY(ReferenceFrom(handler, first, sampleLimit));

  int32_t count = 1;
  for (int64_t sample = first.timing.sample; count < maxRecords; ++count) {
    sample += records[count - 1].sampleCount;
    if (sample >= sampleLimit || !layout.HasSample(sample)) break;
    const Result<RunStart> start = RunStartAtSample(layout, static_cast<int32_t>(sample));
    // The caller gets one description index for all records, so a change of description ends the
    // list. The time limit is held against the start of a run, so the last one may play on past
    // it.
    if (!start || start->timing.time >= timeLimit || start->chunk.descriptionIndex != first.chunk.descriptionIndex)
      break;
    // A fault further on is reported when the caller gets there.
    if (Failed(DeliverResult(&records[count], ReferenceFrom(handler, *start, sampleLimit)))) break;
  }
  Deliver(recordCount, count);
  return Error::kNone;
}

Error ReadOneReference(const Handler& handler, int32_t* dataOffset, int32_t* size, int32_t time, int32_t* sampleTime,
                       int32_t* durationPerSample, Handle description, int32_t* descriptionIndex, int32_t maxSamples,
                       int32_t* sampleCount, uint16_t* flags) {
  SampleReferenceRecord record{};
  int32_t count = 0;
  TRY(media_handler::GetReferences(handler.target, time, sampleTime, description, descriptionIndex, maxSamples, 0, 1,
                                   &record, &count));
  // A target may succeed without giving a record, and the zeroed one must not pass for a
  // reference.
  if (count == 0) return Error::kInternal;
  Deliver(dataOffset, record.dataOffset);
  Deliver(size, record.dataSize);
  Deliver(durationPerSample, record.durationPerSample);
  Deliver(sampleCount, record.sampleCount);
  Deliver(flags, record.flags);
  return Error::kNone;
}

Error MakeTimeTable(const Handler& handler, Handle table, int32_t start, int32_t end, int32_t step,
                    int16_t firstReference, int16_t lastReference, int32_t* stepCount) {
  if (firstReference == kAllDataReferences) {
    firstReference = 1;
    TRY(media_handler::CountDataReferences(handler.target, &lastReference));
  }
  const int32_t rows = lastReference - firstReference + 1;
  // No rows at all is allowed: with no data references the range is 1 to 0 and the table becomes
  // empty.
  if (!table || start < 0 || end > handler.duration || step < 1 || rows < 0) return Error::kBadParameter;

  // Rounded up, so 0 to 1000 in steps of 300 gives 4 columns, the last one covering 900 to 999. An
  // empty range still gets one column.
  const auto steps = static_cast<int32_t>(std::max<int64_t>((int64_t{end} - start + step - 1) / step, 1));
  TimeTable cells;
  TRY(cells.Allocate(table, rows, steps));
  Deliver(stepCount, steps);

  TRY(VisitReferences(handler, start, end, [&](int16_t reference, int32_t time, const SampleReferenceRecord& record) {
    if (reference < firstReference || reference > lastReference) return;
    const int32_t dataEnd = Saturate<int32_t>(int64_t{record.dataOffset} + record.dataSize);
    // Time 650 in steps of 300 from 0 falls in column 2. The visited times lie from start up to
    // but not including end, which keeps the column inside the row.
    cells.Raise(reference - firstReference, (time - start) / step, dataEnd);
  }));
  cells.ExtendRows();
  return Error::kNone;
}

}  // namespace hvml::standard_handler
