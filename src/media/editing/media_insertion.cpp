/*
 * Copies the samples that one edit of a source track plays into another media, and lays matching
 * edits into the destination's track. MediaInsertCore checks and clamps the range, then
 * SampleCopier walks it batch by batch, adding either references to the existing data or copies of
 * the data. What the destination accepts goes to EditBuilder as a Run; runs that join become one
 * edit, and Finish must come last to write the edit still pending. The SampleRangeContext carries
 * the end of this copy to the next call, so that neighbouring edits can share samples.
 */
#include "media/editing/media_insertion.h"

#include <array>

#include "hvml/data_handlers.h"
#include "hvml/media_handlers.h"
#include "media/editing/progress.h"
#include "media/edits/insertion.h"
#include "support/checked.h"

namespace hvml::media {
namespace {

constexpr int32_t kReferencesPerBatch = 256;
constexpr int32_t kLargestCopyBuffer = 128 * 1024;
constexpr int32_t kSmallestCopyBuffer = 2 * 1024;
constexpr int32_t kNoDataAddress = -1;

using References = std::span<const SampleReferenceRecord>;

/// One edit of a source track, and where it is to go.
struct Job {
  Media source;
  Media destination;
  TimeValue start;  ///< The range of the source that it plays.
  TimeValue end;
  bool byReference;
  TimeValue trackTime;
  TimeValue trackDuration;
  Fixed rate;

  TimeValue ToDestination(TimeValue span) const { return ConvertBetweenMediaScales(source, destination, span); }
  // At least 1, since a short sample may round to 0 in a coarser scale and would then take up no
  // time.
  TimeValue CopiedDuration(TimeValue sampleDuration) const { return std::max(ToDestination(sampleDuration), 1); }
};

/// Samples that follow each other in the source, and whose copies do so in the destination.
struct Run {
  TimeValue sourceStart = kNoTime;
  TimeValue sourceEnd = kNoTime;
  TimeValue copyStart = kNoTime;
  TimeValue copyEnd = kNoTime;
};

// The sum is formed in 64 bits and then limited to the range of TimeValue, so a long span does not
// wrap round to a negative time.
TimeValue Later(TimeValue time, int64_t span) { return Saturate<TimeValue>(time + span); }

TimeValue DurationOf(References records) {
  TimeValue duration = 0;
  for (const SampleReferenceRecord& record : records) {
    duration = Later(duration, int64_t{record.sampleCount} * record.durationPerSample);
  }
  return duration;
}

int32_t DataSizeOf(References records) {
  int64_t size = 0;
  for (const SampleReferenceRecord& record : records) size += record.dataSize;
  return Saturate<int32_t>(size);
}

// The cache keeps ownership and the caller only borrows the handle. A handle made earlier is
// returned as it is, whatever `size` asks for.
Result<Handle> MadeOnFirstUse(OwnedHandle& cache, int32_t size) {
  if (!cache) cache.Reset(AllocateClearedHandle(size));
  if (!cache) return Error::kOutOfMemory;
  return cache.Get();
}

/// Turns the runs of copied samples into edits of the destination's track, one for each.
class EditBuilder {
 public:
  explicit EditBuilder(const Job& job) : job_(job), next_(job.start), remaining_(job.trackDuration) {}

  const Run& run() const { return run_; }
  /// Where the first edit starts in the destination media.
  TimeValue firstCopyTime() const { return firstCopyTime_; }

  Error Add(const Run& samples) {
    // A run grows only if it continues in both media. Source 0 to 50 at copy time 1000 to 1050 is
    // joined by source 50 to 80 at 1050, but not by the same samples found at 400, which need an
    // edit of their own.
    if (samples.sourceStart == run_.sourceEnd && samples.copyStart == run_.copyEnd) {
      run_.sourceEnd = samples.sourceEnd;
      run_.copyEnd = samples.copyEnd;
      return Error::kNone;
    }
    // Samples before `next_` are there only for the decoding of later ones.
    if (run_.sourceEnd > next_) {
      const TimeValue span = job_.ToDestination(run_.sourceEnd - next_);
      // Rounding could make the pieces add up to more than the track duration, so no edit takes
      // more than is left.
      TRY(Insert(std::min(MediaDurationToMovieDuration(job_.destination, span, job_.rate), remaining_)));
      next_ = run_.sourceEnd;
    }
    run_ = samples;
    return Error::kNone;
  }

  /// The last edit takes up the rounding, so that the track grows by exactly what was asked.
  Error Finish() { return Insert(remaining_); }

 private:
  Error Insert(TimeValue duration) {
    if (duration <= 0) return Error::kNone;
    // The edit skips the lead-in: with samples from 80 copied to 1000 and a range from 100, it
    // starts at 1020 if the scales are equal.
    const TimeValue mediaTime = std::max(Later(run_.copyStart, job_.ToDestination(next_ - run_.sourceStart)), 0);
    const TimeValue time = Later(job_.trackTime, job_.trackDuration - remaining_);
    TRY(InsertTrackEdit((*job_.destination)->track, time, duration, mediaTime, job_.rate));
    if (firstCopyTime_ == kNoTime) firstCopyTime_ = mediaTime;
    remaining_ -= duration;
    return Error::kNone;
  }

  const Job& job_;
  Run run_;
  TimeValue next_;       ///< The source time up to which edits have been inserted.
  TimeValue remaining_;  ///< Of the track's duration to be filled.
  TimeValue firstCopyTime_ = kNoTime;
};

/// Walks the source's samples from the sync sample before the range to its end, adding them to the destination.
class SampleCopier {
 public:
  SampleCopier(const Job& job, SampleRangeContext& context, EditBuilder& edits)
      : job_(job), context_(context), edits_(edits), mayReuse_(job.byReference) {}

  Error Copy() {
    // The handle belongs to the source movie's cache; Describe fills it.
    description_ = TRY(MadeOnFirstUse(MovieOf(job_.source).editDescriptionCache, 0));
    // `end` is exclusive, so the last sample wanted is the one at end - 1.
    TRY(media_handler::SampleAtTime(From(), job_.end - 1, &lastSample_, nullptr, nullptr));
    TRY(GoToSyncSample(job_.start));
    TRY(ResumeEarlierRun());
    while (time_ < job_.end) TRY(job_.byReference ? CopyReferences() : CopyData());
    return Error::kNone;
  }

 private:
  ComponentInstance From() const { return HandlerOf(job_.source); }
  ComponentInstance To() const { return HandlerOf(job_.destination); }
  TimeValue DestinationEnd() const { return (*job_.destination)->header.duration; }
  int16_t& DescribedReference() const { return description_.Data<SampleDescriptionHeader>()->dataReferenceIndex; }

  Error GoToSyncSample(TimeValue time) {
    TRY(media_handler::GetSyncSampleTime(From(), time, &time_));
    // Starting later than the time asked for would leave out samples of the range.
    time_ = std::clamp(time_, 0, time);
    return Error::kNone;
  }

  /// What the step before has added need not be added again.
  Error ResumeEarlierRun() {
    if (context_.lastSourceTime == kNoTime) return Error::kNone;
    // The start of the earlier copies is worked back from their last sample: a source start of
    // 200, a last sample at 290 and its copy at 1090 give 1000 if the scales are equal.
    const TimeValue lead = job_.ToDestination(context_.lastSourceTime - context_.sourceStartTime);
    const Run earlier = {.sourceStart = context_.sourceStartTime,
                         .sourceEnd = Later(context_.lastSourceTime, context_.sampleDuration),
                         .copyStart = context_.lastDestinationTime - lead,
                         .copyEnd = Later(context_.lastDestinationTime, job_.CopiedDuration(context_.sampleDuration))};
    // The earlier run helps only if it begins no later than the range and reaches past the sync
    // sample.
    if (job_.start < earlier.sourceStart || time_ >= earlier.sourceEnd) return Error::kNone;
    // Copied data is added at the destination's end, so the run can be continued only while it
    // still ends there.
    if (!job_.byReference && earlier.copyEnd != DestinationEnd()) return Error::kNone;
    // This may already be the end of the range or later. The loop in Copy then adds nothing, and
    // Finish makes the edit from the earlier run alone.
    time_ = earlier.sourceEnd;
    return edits_.Add(earlier);
  }

  /// Up to the end of the range, in whole granules.
  Result<int32_t> SamplesWanted() const {
    int32_t sample = 0;
    int32_t granule = 1;
    TRY(media_handler::SampleAtTime(From(), time_, &sample, nullptr, nullptr));
    if (Failed(media_handler::GetSampleGranule(From(), time_, &granule)) || granule < 1) granule = 1;
    // Samples 4 to 10 make 7, and with granules of 4 the request is rounded up to 8. At least one
    // sample is asked for.
    const int64_t count = std::max<int64_t>(int64_t{lastSample_} - sample + 1, 1);
    return Saturate<int32_t>((count + granule - 1) / granule * granule);
  }

  Error CopyReferences() {
    std::array<SampleReferenceRecord, kReferencesPerBatch> batch;
    const int32_t wanted = TRY(SamplesWanted());
    int32_t index = 0;
    int32_t count = 0;
    TRY(media_handler::ReadSampleReferences(From(), time_, nullptr, nullptr, &index, wanted, 0, batch.size(),
                                            batch.data(), &count));
    // The handler's count becomes the length of the span, so it is held to what the batch has room
    // for.
    const References records(batch.data(), std::clamp(count, 0, kReferencesPerBatch));
    // Without a duration `time_` would stand still and the loop in Copy would not end.
    if (DurationOf(records) <= 0) return SkipOneUnit();

    TRY(Describe(index));
    TRY(Append(records));
    return ReportProgress(DataSizeOf(records));
  }

  Error CopyData() {
    const Handle scratch = TRY(MadeOnFirstUse(MovieOf(job_.source).editScratchCache, 0));
    const int32_t wanted = TRY(SamplesWanted());
    int32_t offset = 0, size = 0, duration = 0, index = 0, count = 0;
    uint16_t flags = 0;
    // When data is only laid out contiguously, Store does not use the bytes, so no handle is
    // passed for them.
    const Error read = media_handler::ReadSample(From(), context_.appendContiguously ? nullptr : scratch, 0, &size,
                                                 time_, nullptr, &duration, nullptr, &index, wanted, &count, &flags);
    // Running out of memory does not end the copy: the sample's offset and size are read instead,
    // and its data goes over in pieces.
    const bool inPieces = read == Error::kOutOfMemory;
    TRY(inPieces ? media_handler::ReadSampleReference(From(), &offset, &size, time_, nullptr, &duration, nullptr,
                                                      &index, wanted, &count, &flags)
                 : read);
    if (count < 1 || duration < 1) return SkipOneUnit();

    TRY(Describe(index));
    const int32_t copyOffset = TRY(inPieces ? StoreInPieces(offset, size) : Store(scratch, size));
    // However many samples were read, they form one record, in which `size` is for all of them and
    // `duration` for each.
    const SampleReferenceRecord record = {copyOffset, size, duration, count, flags};
    return Append({&record, 1});
  }

  Error SkipOneUnit() {
    ++time_;
    return Error::kNone;
  }

  // Descriptions.

  /// Makes `description_` the destination's form of one of the source's.
  Error Describe(int32_t index) {
    // Batches in a row with the same index keep the description that is already prepared.
    if (std::exchange(descriptionIndex_, index) == index) return Error::kNone;
    TRY(media_handler::GetSampleDescription(From(), index, description_));
    if (BytesOf(description_).size() < sizeof(SampleDescriptionHeader)) return Error::kInvalidDescription;
    // An index of 0 is read as 1. The source's index must be saved before the field is
    // overwritten, since MappedReference and StoreInPieces still need it.
    sourceReference_ = DescribedReference() == 0 ? 1 : DescribedReference();
    const int16_t written = std::max<int16_t>((*job_.destination)->sampleDataRefIndex, 1);
    DescribedReference() = job_.byReference ? TRY(MappedReference()) : written;
    return Error::kNone;
  }

  /// The destination's index for the data reference of the current description.
  Result<int16_t> MappedReference() const {
    int16_t count = 0;
    TRY(media_handler::CountDataReferences(From(), &count));
    // Indexes count from 1, so 3 references need 4 slots.
    const Handle map = TRY(MadeOnFirstUse((*job_.source)->insertionMap, (count + 1) * sizeof(int16_t)));
    if (sourceReference_ < 0 || std::cmp_greater_equal(sourceReference_, BytesOf(map).size() / sizeof(int16_t))) {
      return Error::kBadDataReferenceIndex;
    }
    int16_t& mapped = map.Data<int16_t>()[sourceReference_];
    // The map starts cleared, so 0 means not looked up yet. The answer goes into the slot itself,
    // where later samples find it.
    if (mapped == 0) {
      OwnedHandle reference;
      FourCc type = 0;
      TRY(media_handler::GetDataReference(From(), sourceReference_, reference.Out(), &type, nullptr));
      TRY(media_handler::FindOrSetDataReference(To(), &mapped, reference.Get(), type));
    }
    return mapped;
  }

  // Data. Storing answers the offset that the bytes got.

  Result<int32_t> Store(Handle bytes, int32_t size) {
    int32_t offset = 0;
    if (context_.appendContiguously) {
      // Only offsets are handed out here and nothing is written: from 1000, sizes of 100 and 50
      // get 1000 and 1100, and leave 1150 as the next offset.
      offset = context_.nextDataOffset;
      context_.nextDataOffset = WrappingAdd(offset, size);
    } else {
      ComponentInstance writer = ComponentId::kNone;
      TRY(media_handler::GetDataHandler(To(), DescribedReference(), &writer));
      TRY(data_handler::AppendData(writer, bytes, 0, &offset, size));
    }
    TRY(ReportProgress(size));
    return offset;
  }

  /// For a sample that does not fit into memory.
  Result<int32_t> StoreInPieces(int32_t sourceOffset, int32_t size) {
    OwnedHandle buffer;
    // Tries 128 KB first and halves it after each failure, giving up below 2 KB.
    for (int32_t room = kLargestCopyBuffer; !buffer; room /= 2) {
      if (room < kSmallestCopyBuffer) return Error::kOutOfMemory;
      buffer.Reset(AllocateHandle(room));
    }
    ComponentInstance reader = ComponentId::kNone;
    TRY(media_handler::GetDataHandler(From(), sourceReference_, &reader));

    int32_t start = 0;
    for (int32_t done = 0, piece = 0; done < size; done += piece) {
      piece = std::min(size - done, HandleLogicalSize(buffer.Get()));
      TRY(data_handler::ReadAt(reader, buffer.Get(), 0, WrappingAdd(sourceOffset, done), piece));
      const int32_t offset = TRY(Store(buffer.Get(), piece));
      // One record describes the whole sample, so only the first offset is kept, and the pieces
      // have to lie directly behind each other.
      if (done == 0) start = offset;
    }
    return start;
  }

  Error ReportProgress(int32_t bytes) const {
    // The operation noted in the destination movie decides which of the two movies has its
    // progress advanced.
    const bool toDestination = MovieOf(job_.destination).progress.operation & kOperationOnDestination;
    const Movie movie = TrackOf(toDestination ? job_.destination : job_.source).movie;
    return Failed(AdvanceMovieProgress(movie, bytes)) ? Error::kStoppedByProgress : Error::kNone;
  }

  // The destination's sample table.

  /// The destination may have some of the samples already, and then uses those. But a sample that needs the one before
  /// it must land right behind that.
  uint16_t FlagsFor(const SampleReferenceRecord& first) const {
    // This holds from the start when data is copied, and after a reuse that did not work out.
    if (!mayReuse_) return kAppendWithoutReuse;
    // A sync sample, or one that does not continue the current run, may land anywhere, so the
    // destination is free to reuse or to append.
    if (!(first.flags & kSampleNotSync) || edits_.run().sourceEnd != time_) return 0;
    return edits_.run().copyEnd == DestinationEnd() ? kAppendWithoutReuse : kAppendOnlyByReuse;
  }

  Error Append(References records) {
    std::array<SampleReferenceRecord, kReferencesPerBatch> copies;
    std::ranges::transform(records, copies.begin(), [&](SampleReferenceRecord record) {
      // Only the copies get destination durations; NoteAdded needs `records` in the source's scale
      // to advance `time_`.
      record.durationPerSample = job_.CopiedDuration(record.durationPerSample);
      return record;
    });

    const int32_t last = records.size() - 1;
    for (int32_t first = 0, used = 0; first <= last; first += used) {
      const uint16_t flags = FlagsFor(records[first]);
      TimeValue time = 0;
      TimeValue duration = 0;
      const Error error = media_handler::AppendSampleReferences(To(), description_, flags, &time, &duration, first,
                                                                last, copies.data(), &used);
      // The reused sample has to stand right at the end of the run. If it does not, copying goes
      // back to the sync sample and appends everything from there, now without reuse.
      if (flags == kAppendOnlyByReuse && (Failed(error) || time != edits_.run().copyEnd)) {
        mayReuse_ = false;
        return GoToSyncSample(time_);
      }
      TRY(error);
      // A count of 0 would repeat this step for ever, and one that is too large would reach
      // outside the batch.
      if (used < 1 || first + used > last + 1) return Error::kInternal;
      TRY(NoteAdded(records.subspan(first, used), time, Later(time, duration)));
    }
    return Error::kNone;
  }

  Error NoteAdded(References records, TimeValue copyStart, TimeValue copyEnd) {
    const TimeValue start = std::exchange(time_, Later(time_, DurationOf(records)));
    TRY(edits_.Add({start, time_, copyStart, copyEnd}));

    const SampleReferenceRecord& last = records.back();
    // Read after Add, so that it is the start of the whole joined run and not just of these
    // records.
    context_.sourceStartTime = edits_.run().sourceStart;
    context_.sampleDuration = last.durationPerSample;
    // If the last record holds 4 samples of 10 units and ends at 140, its last sample starts at
    // 130.
    context_.lastSourceTime = time_ - last.durationPerSample;
    context_.lastDestinationTime = copyEnd - job_.CopiedDuration(last.durationPerSample);
    // Finds the last sample's data by taking the samples of a record as equally large: offset
    // 1000, 400 bytes and 4 samples give 1300.
    context_.lastDataAddress =
        WrappingAdd(last.dataOffset, last.dataSize - last.dataSize / std::max(last.sampleCount, 1));
    // True if the last record holds several samples and runs past the range, as when 4 samples end
    // at 120 and the range at 100.
    context_.overrun = time_ > job_.end && last.sampleCount > 1;
    return Error::kNone;
  }

  const Job& job_;
  SampleRangeContext& context_;
  EditBuilder& edits_;
  bool mayReuse_;
  TimeValue time_ = 0;  ///< Of the next sample to be added.
  int32_t lastSample_ = 0;
  Handle description_ = nullptr;
  int32_t descriptionIndex_ = 0;
  int16_t sourceReference_ = 0;
};

}  // namespace

// Leaves the context without an earlier run, so that ResumeEarlierRun has nothing to continue.
// Null is passed through.
SampleRangeContext* ResetSampleRange(SampleRangeContext* context) {
  if (context) {
    *context = {.lastSourceTime = kNoTime,
                .lastDestinationTime = kNoTime,
                .lastDataAddress = kNoDataAddress,
                .sourceStartTime = kNoTime};
  }
  return context;
}

Error MediaInsertCore(Media source, Media destination, TimeValue mediaTime, TimeValue mediaDuration,
                      TimeValue* copyTime, bool byReference, TimeValue* trackTime, TimeValue trackDuration, Fixed rate,
                      SampleRangeContext* context) {
  Deliver(copyTime, kNoTime);
  if (HandlerOf(source) == ComponentId::kNone || HandlerOf(destination) == ComponentId::kNone)
    return Error::kInvalidMedia;
  if (!trackTime || !context) return Error::kBadParameter;
  if (mediaTime < 0 || *trackTime < 0) return Error::kInvalidTime;

  if (const TimeValue mediaEnd = (*source)->header.duration; mediaEnd > 0) {
    // An edit that starts past the end of its media shows the last sample.
    const TimeValue start = std::min(mediaTime, mediaEnd - 1);
    // In a media of 600 units, an edit from 700 gives the range 599 to 600. A duration of 0 or
    // less counts as 1, so the range is not empty.
    const TimeValue end = std::min(Later(start, std::max(mediaDuration, 1)), mediaEnd);
    const Job job = {source, destination, start, end, byReference, *trackTime, trackDuration, rate};
    EditBuilder edits(job);
    TRY(SampleCopier(job, *context, edits).Copy());
    TRY(edits.Finish());
    Deliver(copyTime, edits.firstCopyTime());
  } else {
    // An empty media has no samples to copy, so the track gets an edit of the full duration with
    // kNoTime as its media time.
    TRY(InsertTrackEdit((*destination)->track, *trackTime, trackDuration, kNoTime, kFixedOne));
  }
  *trackTime = Later(*trackTime, trackDuration);
  return Error::kNone;
}

}  // namespace hvml::media
