/*
 * Finds the nearest time before or after a given one at which a sample, a sync sample or a run of
 * one description begins. NextInterestingTime gathers the question in a Search, Boundary picks the
 * kind of search from the flags, and the searches put their questions to the handler's target.
 * Running past either end of the media is no error to the caller, who gets -1 as the time.
 */
#include "components/common/ask_target.h"
#include "components/standard_handler/reading_samples.h"
#include "support/checked.h"

namespace hvml::standard_handler {
namespace {

constexpr int32_t kNoBoundary = -1;
constexpr int32_t kNoReferenceTime = -1;

struct Search {
  const Handler& handler;
  int32_t time;
  bool forward;
  // Whether a boundary that lies exactly at `time` is itself an answer.
  bool edgeCounts;
};

Result<int32_t> SampleBoundary(const Search& search) {
  const SampleTimeRecord at = TRY(ask::SampleAt(search.handler, search.time));
  // With samples of 10 units from 0 on and a time of 25, searching back gives 20 if the edge
  // counts and 10 if it does not. The latter is found by asking for the sample at 19.
  if (!search.forward) return search.edgeCounts ? at.time : TRY(ask::SampleAt(search.handler, at.time - 1)).time;
  if (search.edgeCounts && at.time == search.time) return search.time;

  const samples::SampleLayout& layout = TRY(search.handler.Table())->layout;
  // Added in 64 bits, and narrowed only after the comparison with the duration. The end of the
  // last sample is no boundary, as no sample begins there.
  const int64_t next = int64_t{at.time} + at.duration;
  return at.sample < layout.sampleCount && next < layout.duration ? static_cast<int32_t>(next) : kNoBoundary;
}

/// The sync samples round a sample. Where one side has none, the other's stands in.
Result<samples::Neighbours> SyncSamplesRound(const Search& search, int32_t sample) {
  samples::Neighbours syncs = TRY(ask::SyncSamplesOf(search.handler, sample, search.forward));
  if (syncs.previous == 0) syncs.previous = syncs.next;
  if (syncs.next == 0) syncs.next = syncs.previous;
  return syncs;
}

Result<int32_t> SyncBoundary(const Search& search) {
  const SampleTimeRecord at = TRY(ask::SampleAt(search.handler, search.time));
  samples::Neighbours syncs = TRY(SyncSamplesRound(search, at.sample));
  // With sync samples 10 and 20 round sample 15, sample 10 begins the present stretch. If the edge
  // does not count, the search is repeated from 10 to reach the sync sample before it.
  if (!search.forward) {
    if (search.edgeCounts) return syncs.listed ? at.time : ask::StartOf(search.handler, syncs.previous);
    // As with samples, the boundary at which the present stretch begins does not count.
    if (at.sample != syncs.next) syncs = TRY(SyncSamplesRound(search, syncs.previous));
  }

  const int32_t previous = TRY(ask::StartOf(search.handler, syncs.previous));
  const int32_t next = TRY(ask::StartOf(search.handler, syncs.next));
  if (search.edgeCounts && previous == search.time) return previous;
  // Both sides name the same sample when one stood in for the other, and then there is no boundary
  // to move to.
  if (previous == next) return kNoBoundary;
  return search.forward ? next : previous;
}

Result<int32_t> DescriptionBoundary(const Search& search, int32_t referenceTime) {
  const Handler& handler = search.handler;
  const SampleTimeRecord at = TRY(ask::SampleAt(handler, search.time));
  if (referenceTime == kNoReferenceTime) return at.time;

  // The index to compare with is the one in use at the reference time, which need not be the time
  // searched from.
  int32_t reference = TRY(ask::ChunkAt(handler, referenceTime)).descriptionIndex;
  if (search.edgeCounts) {
    // The test for a time above 0 keeps the look at the preceding unit from asking for time -1.
    const bool changesHere = at.time > 0 && TRY(ask::ChunkAt(handler, at.time - 1)).descriptionIndex != reference;
    // Searching forward, a change at the start of this sample counts only if the search begins
    // exactly there. Otherwise it already lies behind.
    if (changesHere && (!search.forward || at.time == search.time)) return at.time;
    // Searching for any other index stops at the start of the present run.
    if (!search.forward) reference = WrappingAdd(reference, 1);
  }
  return ask::StartOf(handler, TRY(ask::DescriptionChange(handler, at.sample, reference, search.forward)));
}

// The first kind that matches wins, so a sample flag overrides the others if several are set.
Result<int32_t> Boundary(const Search& search, uint16_t flags, int32_t referenceTime) {
  if (flags & (kBoundaryOfSample | kBoundaryOfStep)) return SampleBoundary(search);
  if (flags & kBoundaryOfSyncSample) return SyncBoundary(search);
  if (flags & kBoundaryOfDescription) return DescriptionBoundary(search, referenceTime);
  return Error::kBadParameter;
}

bool MeansPastTheEnds(Error error) {
  return error == Error::kInvalidTime || error == Error::kBadSampleNumber || error == Error::kTimeOutsideTrack;
}

}  // namespace

Error NextInterestingTime(const Handler& handler, uint16_t flags, int32_t time, Fixed rate, int32_t* found,
                          Word /*unused*/, int32_t referenceTime) {
  // Only the sign of the rate matters, and a rate of 0 searches forward.
  const Search search = {handler, time, rate >= 0, (flags & kBoundaryAtEdgeCounts) != 0};
  const Result<int32_t> boundary = Boundary(search, flags, referenceTime);
  // Delivered before the error is looked at, so the caller's time is -1 after any failure.
  Deliver(found, boundary ? *boundary : kNoBoundary);
  return MeansPastTheEnds(boundary.error()) ? Error::kNone : boundary.error();
}

}  // namespace hvml::standard_handler
