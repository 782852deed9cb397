/*
 * Makes a media grow in two layers: the Append calls prepare the media and announce the result,
 * while AddReferences and AddReferenceArray search and extend the sample table. AppendSampleData
 * writes bytes, then passes their offset to AppendSampleReference, which wraps it in one record
 * for AppendSampleReferences. The step down to the table goes through handler.target, where a
 * derived handler can take part. Results come back in a Growth, and the duration and the chunk
 * cache are updated just when the table has grown.
 */
#include "components/standard_handler/adding_samples.h"

#include "components/sample_tables/appending.h"
#include "components/sample_tables/shadows.h"
#include "components/standard_handler/data_references.h"
#include "components/standard_handler/descriptions.h"

namespace hvml::standard_handler {
namespace {

/// References that have been checked, and whose description the table knows.
struct Registered {
  samples::Addition addition;
  int16_t dataReference = 0;
  samples::DataExtent extent;
};

// Checks the count and every record before the description is looked up, as that lookup may add to
// the table. Rejected records therefore leave no description behind.
Result<Registered> Register(Handler& handler, Handle description, uint16_t flags, SampleReferenceRecord* records,
                            int64_t count) {
  // Null records are fine for a count of 0. The bounds also make the later casts to size_t and
  // int32_t exact.
  if (count < 0 || count > INT32_MAX || (count > 0 && !records)) return Error::kBadParameter;
  Registered registered;
  samples::Addition& addition = registered.addition;
  addition.records = {records, static_cast<size_t>(count)};
  addition.flags = flags;
  if (!std::ranges::all_of(addition.records, samples::IsWellFormed)) return Error::kBadParameter;

  // Target and description are captured by value, so the function does not depend on this call's
  // variables. If the size cannot be adjusted, the given one counts.
  addition.realSize = [target = handler.target, description](int32_t sampleCount, int32_t size) {
    int32_t bytes = size;
    return Failed(media_handler::AdjustSampleCount(target, description, sampleCount, size, &bytes)) ? size : bytes;
  };
  TRY(media_handler::FindOrAddDescription(handler.target, description, &addition.descriptionIndex,
                                          &registered.dataReference));
  registered.extent = TRY(ExtentOf(handler, registered.dataReference));
  return registered;
}

/// What an addition reports. One that finds its samples in the media leaves the total duration unset.
struct Growth {
  // 0 would not do as the mark, since a table's duration can really be 0.
  static constexpr int32_t kUnset = -1;

  int32_t time = 0;
  int32_t totalDuration = kUnset;
  int32_t lastChunk = 0;
};

Error PrepareToGrow(Handler& handler, Handle description) {
  int16_t referenceCount = 0;
  TRY(media_handler::CountDataReferences(handler.target, &referenceCount));
  if (referenceCount < 1) return Error::kNoDefaultDataReference;
  // Must precede HeaderOf, which needs a header to refer to.
  if (!HasHeader(description)) return Error::kInvalidDescription;
  handler.newMedia = false;
  // Changes the caller's description: it now names the data reference that DataReferenceOf settled
  // on, and the table looks it up in that form.
  HeaderOf(description).dataReferenceIndex = DataReferenceOf(description);
  return Error::kNone;
}

Error AnnounceGrowth(Handler& handler, const Growth& growth, int32_t* time) {
  Deliver(time, growth.time);
  // Samples found in the media change neither the duration nor the chunks, so the time is all
  // there is to tell.
  if (growth.totalDuration == Growth::kUnset) return Error::kNone;
  handler.duration = growth.totalDuration;
  SetMediaDuration.KeepingError(handler.media, handler.duration);
  // A new cache covers the chunks of the table by itself. The call after it is needed for a cache
  // that existed before the growth.
  if (!handler.cache) TRY(media_handler::CreateChunkCache(handler.target));
  return media_handler::SetChunkCacheCount(handler.target, growth.lastChunk);
}

}  // namespace

Error AddReferences(Handler& handler, Handle description, uint16_t flags, int32_t* time, int32_t* duration,
                    int32_t* totalDuration, int32_t* lastChunk, int32_t first, int32_t last,
                    SampleReferenceRecord* records, int32_t* used) {
  SampleTable* table = TRY(handler.Table());
  samples::SampleLayout& layout = table->layout;
  // A negative first would put records + first before the array.
  if (!records || first < 0) return Error::kBadParameter;
  // The count is taken in 64 bits: first 0 and last 2147483647 make 2147483648, which Register
  // refuses instead of it wrapping around. A last that is one below first makes an empty addition.
  auto [addition, dataReference, extent] =
      TRY(Register(handler, description, flags, records + first, int64_t{last} - first + 1));

  // Without a place to report the time, a match could not be told to the caller, so none is
  // sought.
  const bool mayReuse = time && !(flags & kAppendWithoutReuse);
  // The total duration is left untouched, which is how AnnounceGrowth knows that nothing was
  // added. The match may cover fewer records than were offered, and used tells how many.
  if (const auto match = mayReuse ? samples::MatchSamples(layout, addition, extent) : std::nullopt) {
    *time = match->time;
    Deliver(duration, match->duration);
    Deliver(lastChunk, match->firstChunk);
    Deliver(used, match->recordCount);
    return Error::kNone;
  }
  // Comes after the search: with this flag, samples that are not found are an error and are not
  // appended.
  if (flags & kAppendOnlyByReuse) return Error::kSampleNotUsable;

  // Noted before the append, which moves the end. With a table that lasts 600 and an addition of
  // 300, time is 600, duration 300 and totalDuration 900.
  const int32_t start = layout.sampleCount > 0 ? layout.duration : 0;
  TRY(samples::AppendSamples(layout, addition, {MaxChunkSize(handler), handler.timeScale}, extent));
  // The extent is stored once the append has succeeded, so a failed one does not alter it.
  TRY(SetExtent(*table, dataReference, extent));
  Deliver(time, start);
  Deliver(duration, layout.duration - start);
  Deliver(totalDuration, layout.duration);
  Deliver(lastChunk, layout.ChunkCount());
  Deliver(used, static_cast<int32_t>(addition.records.size()));
  return Error::kNone;
}

Error AddReferenceArray(Handler& handler, Handle description, int32_t count, SampleReferenceRecord* records,
                        int32_t* time, int32_t* lastChunk, int32_t* totalDuration) {
  const samples::SampleLayout& layout = TRY(handler.Table())->layout;
  // Refuses a negative count and null records before the span below is formed from them.
  auto [single, dataReference, extent] = TRY(Register(handler, description, 0, records, count));
  for (SampleReferenceRecord& record : std::span(records, count)) {
    single.records = {&record, 1};
    // Each record is compared by itself, and all of them before the first is added. One duplicate
    // thus refuses the array as a whole.
    if (samples::MatchSamples(layout, single, extent)) return Error::kDuplicateDataReference;
  }

  // Gives an empty array its time, as the loop does not run for it.
  Deliver(time, layout.duration);
  for (int32_t first = 0, used = 0; first < count; first += used) {
    // A round may take fewer records than are left: if the first of 10 takes 4, the next starts at
    // record 4. Only the first gets time, since the array begins where that round begins. The
    // others pass null, which also keeps them from reusing samples.
    TRY(media_handler::AddReferences(handler.target, description, 0, first == 0 ? time : nullptr, nullptr,
                                     totalDuration, lastChunk, first, count - 1, records, &used));
    // A round that takes nothing would repeat without end.
    if (used < 1) return Error::kInternal;
  }
  return Error::kNone;
}

Error AppendSampleData(Handler& handler, Handle data, int32_t offsetInHandle, int32_t size, int32_t durationPerSample,
                       Handle description, int32_t sampleCount, uint16_t flags, int32_t* time) {
  if (!HasHeader(description)) return Error::kInvalidDescription;
  if (sampleCount < 1 || size < 0) return Error::kBadParameter;
  const int16_t index = DataReferenceOf(description);
  const ComponentInstance destination = DataHandlerOf(handler, index);
  if (destination == ComponentId::kNone) return Error::kNoDataHandler;
  if (!EntryAt(handler, index).openForWriting) {
    // A reference not yet open for writing is opened on demand during editing, and refused
    // otherwise.
    if (!handler.editing) return Error::kDataNotOpenForWriting;
    TRY(OpenReference(handler, index, Access::kWriting));
  }

  int32_t dataOffset = 0;
  // The bytes go first, because only the data handler can tell the offset at which they land.
  TRY(data_handler::AppendData(destination, data, offsetInHandle, &dataOffset, size));
  return media_handler::AppendSampleReference(handler.target, dataOffset, size, durationPerSample, description,
                                              sampleCount, flags, time);
}

Error AppendSampleReference(Handler& handler, int32_t dataOffset, int32_t size, int32_t durationPerSample,
                            Handle description, int32_t sampleCount, uint16_t flags, int32_t* time) {
  // The record takes the sync bit alone. The full flags travel beside it, as some of them steer
  // the search for existing samples.
  SampleReferenceRecord record = {dataOffset, size, durationPerSample, sampleCount,
                                  static_cast<uint16_t>(flags & kSampleNotSync)};
  return AppendSampleReferences(handler, description, flags, time, nullptr, 0, 0, &record, nullptr);
}

Error AppendSampleReferences(Handler& handler, Handle description, uint16_t flags, int32_t* time, int32_t* duration,
                             int32_t first, int32_t last, SampleReferenceRecord* records, int32_t* used) {
  TRY(PrepareToGrow(handler, description));
  Growth growth;
  // Passes growth.time and not the caller's pointer. It is not null, so existing samples can be
  // reused even if the caller does not ask for the time.
  TRY(media_handler::AddReferences(handler.target, description, flags, &growth.time, duration, &growth.totalDuration,
                                   &growth.lastChunk, first, last, records, used));
  return AnnounceGrowth(handler, growth, time);
}

Error AppendSampleReferenceArray(Handler& handler, Handle description, int32_t count, SampleReferenceRecord* records,
                                 int32_t* time) {
  TRY(PrepareToGrow(handler, description));
  Growth growth;
  // For an empty array the total duration stays unset, and the announcement ends after the time.
  TRY(media_handler::AddReferenceArray(handler.target, description, count, records, &growth.time, &growth.lastChunk,
                                       &growth.totalDuration));
  return AnnounceGrowth(handler, growth, time);
}

Error SetShadowSyncPair(Handler& handler, int32_t sample, int32_t shadow) {
  return samples::SetShadowPair(TRY(handler.Table())->layout, {sample, shadow});
}

Error SetShadowSync(Handler& handler, int32_t sample, int32_t shadow) {
  return samples::SetListedShadow(TRY(handler.Table())->layout, sample, shadow);
}

}  // namespace hvml::standard_handler
