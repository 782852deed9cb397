/*
 * Copies the edits and samples of a set of tracks, either one whole track after another or in
 * equal steps of movie time taken from each track in turn. Both ways reset a track's sample range
 * first and end in CopyRange, which hands one span and the track's own context to
 * CopyEditsAcrossTracks. In the interleaved copy, tracks that are preloaded whole are copied at
 * once and the rest become strands for CopyInSteps, so the whole ones come first whatever their
 * place in the span. The first error ends the copy, with the earlier spans already in the
 * destinations.
 */
#include "media/storage/interleaving.h"

#include "hvml/media_handlers.h"
#include "hvml/movie_playback.h"
#include "media/editing/media_insertion.h"
#include "media/editing/track_segments.h"
#include "media/edits/track_edits.h"
#include "media/loading/preloading.h"
#include "support/checked.h"

namespace hvml::media {
namespace {

constexpr int kStepsPerLoad = 8;
/// Every step leaves an edit, which is joined with the one before only when the list is compacted.
constexpr int kSecondsBetweenCompactions = 15;

/// A track that is copied a step at a time.
struct Strand {
  TrackCopy* track;
  TimeValue lead;  ///< How far ahead of its time its data is wanted.
  TimeValue start;
  TimeValue end;
};

Error CopyRange(TrackCopy& track, TimeValue start, TimeValue end, CopyMode mode) {
  // A strand that has not begun or is already over gives an empty or reversed range. It leaves the
  // context as it was, so no gap is counted for it.
  if (start >= end) return Error::kNone;
  // A rehearsal only hands out offsets. The gap stands for the data of other tracks, which starts a new chunk.
  track.context.appendContiguously = mode == CopyMode::kRehearsal;
  track.context.nextDataOffset = WrappingAdd(track.context.nextDataOffset, 1);
  return CopyEditsAcrossTracks(track.source, track.destination, start, end, start, false, &track.context);
}

Error CopyWhole(TrackCopy& track, CopyMode mode) {
  const TimeValue duration = (*track.source)->header.duration;
  // The load only helps the copy: its outcome is not looked at, and a rehearsal does without it.
  if (mode == CopyMode::kData) {
    LoadTrackIntoMemory(track.source, 0, duration, kPreloadWithoutProgress);
    EndTrackPreload(track.source);
  }
  return CopyRange(track, 0, duration, mode);
}

/// Such a track is read before the movie starts, so its data belongs in front.
bool IsPreloadedWhole(Track track) {
  const TrackLoadSettings& settings = (*track)->loadSettings;
  return (settings.preloadFlags & (kPreloadAlways | kPreloadIfEnabled)) && settings.preloadStart == kNoTime;
}

// The handler answers in media time, which is converted to movie time and kept from being
// negative. A handler that fails gives a lead of 0, whatever it may have written.
Strand StrandOf(TrackCopy& track) {
  int32_t mediaLead = 0;
  if (Failed(TellHandler(track.source, media_handler::GetOutputWord, &mediaLead))) mediaLead = 0;
  const TimeValue lead = std::max(TimeLinesOf(track.source).ToMovie(mediaLead, kFixedOne), 0);
  return {&track, lead, GetTrackOffset(track.source), (*track.source)->header.duration};
}

// Each range is shifted by the strand's lead, so that it covers what the next steps will copy.
void LoadAhead(std::span<const Strand> strands, int64_t time, int64_t duration) {
  for (const Strand& strand : strands) {
    LoadTrackIntoMemory(strand.track->source, Saturate<TimeValue>(time + strand.lead), Saturate<TimeValue>(duration),
                        kPreloadWithoutProgress);
  }
  for (const Strand& strand : strands) EndTrackPreload(strand.track->source);
}

// Shifts the step by the lead and clips it to the track. With a lead of 100, the step of 600 at
// time 0 copies 100 to 700; a track that starts at 500 gives 500 to 700, and one that ends at 50
// gives nothing.
Error CopyStep(const Strand& strand, int64_t time, int64_t step, CopyMode mode) {
  const int64_t start = std::max<int64_t>(time + strand.lead, strand.start);
  const int64_t end = std::min<int64_t>(time + strand.lead + step, strand.end);
  return CopyRange(*strand.track, Saturate<TimeValue>(start), Saturate<TimeValue>(end), mode);
}

Error CopyInSteps(const MovieHeader& movie, std::span<const Strand> strands, int64_t step, CopyMode mode) {
  const int64_t compactionInterval = int64_t{movie.timeScale} * kSecondsBetweenCompactions;
  int64_t nextCompaction = compactionInterval;
  // Starting before zero by the longest lead lets that strand begin at its time 0. With leads of 0
  // and 200 and a step of 600, the first step is at -200: one strand copies 0 to 400, the other 0
  // to 600. There must be at least one strand, and the step must be above 0 for the loop to end.
  int64_t time = -std::ranges::max(strands, {}, &Strand::lead).lead;
  for (int64_t stepsDone = 0; time < movie.duration; time += step, ++stepsDone) {
    if (mode == CopyMode::kData && stepsDone % kStepsPerLoad == 0) LoadAhead(strands, time, step * kStepsPerLoad);
    // With a time scale of 600 the lists are compacted about every 9000 units.
    if (time > nextCompaction) {
      for (const Strand& strand : strands) CompactTrackEdits(strand.track->destination);
      nextCompaction = time + compactionInterval;
    }
    for (const Strand& strand : strands) TRY(CopyStep(strand, time, step, mode));
  }
  return Error::kNone;
}

}  // namespace

Error CopyTrackByTrack(std::span<TrackCopy> tracks, CopyMode mode) {
  for (TrackCopy& track : tracks) {
    ResetSampleRange(&track.context);
    TRY(CopyWhole(track, mode));
  }
  return Error::kNone;
}

Error CopyInterleaved(Movie movie, std::span<TrackCopy> tracks, int64_t step, CopyMode mode) {
  Buffer<Strand> strands;
  for (TrackCopy& track : tracks) {
    ResetSampleRange(&track.context);
    if (IsPreloadedWhole(track.source)) {
      TRY(CopyWhole(track, mode));
    } else if (!strands.Push(StrandOf(track))) {
      return Error::kOutOfMemory;
    }
  }
  return strands.empty() ? Error::kNone : CopyInSteps((*movie)->header, strands, step, mode);
}

}  // namespace hvml::media
