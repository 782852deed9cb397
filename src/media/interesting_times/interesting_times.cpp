// The calls of hvml/movie_playback.h that find the next interesting time of a media, a track or a movie.
#include "hvml/media_handlers.h"
#include "media/edits/track_edits.h"
#include "media/interesting_times/edit_search.h"
#include "media/records/tracks.h"
#include "media/serve.h"
#include "support/checked.h"

namespace hvml {
namespace media {
namespace {

/// An interesting time, and how far it is from there to the next.
struct Finding {
  // A default Finding is the answer "nothing there", which is not an error.
  TimeValue time = kNoTime;
  TimeValue duration = 0;
};

// Two times of opposite sign can lie further apart than a TimeValue holds, so the subtraction is
// done in 64 bits and the result is then capped.
TimeValue Distance(TimeValue a, TimeValue b) { return Saturate<TimeValue>(std::abs(int64_t{a} - b)); }

// The end itself is allowed, because a search backwards may start there.
bool IsWithin(TimeValue time, TimeValue duration) { return time >= 0 && time <= duration; }

// A search that must leave its start has nowhere to go from the edge it faces. With a duration of
// 600 that is 600 forwards and 0 backwards, while 600 backwards still has the whole length before
// it.
bool LeavesAtOnce(TimeQuery query, TimeValue time, TimeValue duration) {
  return !query.Has(kNextMayBeStart) && time == (query.Forwards() ? duration : 0);
}

/// No sample begins at the very end, but the last edit ends there.
Finding UnlessAtEnd(Finding finding, TimeQuery query, TimeValue duration) {
  return finding.time == duration && !query.Has(kNextTrackEdit) ? Finding() : finding;
}

// Both results are written on failure too, as kNoTime and 0, so the caller is not left with old
// values.
Error Hand(const Result<Finding>& finding, TimeValue* time, TimeValue* duration) {
  Deliver(time, finding ? finding->time : kNoTime);
  Deliver(duration, finding ? finding->duration : 0);
  return finding.error();
}

// The error of a success can be passed on as well: SetMediaError leaves what it keeps alone unless
// the error is a failure.
TimeValue TimeOrNone(const Result<TimeValue>& time) {
  SetMediaError(time.error());
  return time ? *time : kNoTime;
}

// Samples are compared by number alone. Two times at which the track plays nothing both map to
// kNoTime, and so count as the same.
bool PlaysSameSample(Track track, TimeValue a, TimeValue b) {
  return SampleAt(track, MediaTimeOf(track, a)) == SampleAt(track, MediaTimeOf(track, b));
}

// The active segment.

bool HeedsSegment(const MovieRecord& movie, TimeQuery query) {
  return movie.HasActiveSegment() && !query.Has(kNextIgnoresActiveSegment);
}

// The two times may come in either order, and the segment's end is outside it. For a segment from
// 100 to 200, the range 50 to 99 misses, 50 to 100 touches, and 200 to 300 misses.
bool MissesSegment(const MovieRecord& movie, int64_t a, int64_t b) {
  return std::max(a, b) < movie.activeSegmentStart || std::min(a, b) >= movie.activeSegmentEnd;
}

/// Cuts a finding down to the segment, which may leave nothing. False, with the finding as it was, if it only reaches
/// into the segment and the search should go on.
bool ClipToSegment(Track track, TimeQuery query, Finding& finding) {
  const MovieRecord& movie = MovieOf(track);
  if (!HeedsSegment(movie, query) || finding.time == kNoTime) return true;
  // The duration runs in the direction of the search: backwards from 300 with a duration of 50,
  // the far end is 250.
  const TimeValue farEnd = Saturate<TimeValue>(finding.time + int64_t{finding.duration} * query.Step());
  // Nothing of the finding lies in the segment, so it is emptied. True still tells the caller to
  // stop.
  if (MissesSegment(movie, finding.time, farEnd)) {
    finding = {};
    return true;
  }

  const TimeValue start = movie.activeSegmentStart;
  const bool inside = !MissesSegment(movie, finding.time, finding.time);
  // A finding outside the segment that reaches into it stands if edits are looked for, or if it
  // begins before the segment and its sample is still playing at the segment's start.
  const bool stands = inside || query.Has(kNextMediaEdit | kNextTrackEdit) ||
                      (finding.time < start && PlaysSameSample(track, finding.time, start));
  if (!stands) return false;

  // Both ends are moved into the segment and the duration is measured again. With a segment from
  // 100 to 200, a finding at 80 that lasts 50 becomes 100 with a duration of 30.
  const auto confined = [&](TimeValue time) { return std::max(start, std::min(time, movie.activeSegmentEnd)); };
  finding = {confined(finding.time), Distance(confined(finding.time), confined(farEnd))};
  return true;
}

// Media.

Result<Finding> FindInMedia(Media media, TimeQuery query, TimeValue time, bool wantsDuration) {
  if (query.Has(kNextTrackEdit)) return Error::kBadParameter;
  if (HandlerOf(media) == ComponentId::kNone) return Error::kInvalidMedia;
  const TimeValue end = (*media)->header.duration;
  if (!IsWithin(time, end)) return Error::kInvalidTime;
  if (LeavesAtOnce(query, time, end)) return Finding();

  const TimeValue found = TRY(SearchMedia(media, query, time, time));
  if (found == kNoTime || !wantsDuration) return Finding{found};
  // The second search starts at the finding but may not answer it again, so its result is where
  // the found stretch ends. If it finds nothing, the stretch runs to the media's edge in that
  // direction.
  const TimeValue next = TRY(SearchMedia(media, query.BeyondStart(), found, found));
  const TimeValue limit = query.Forwards() ? end : 0;
  return Finding{found, Distance(found, next == kNoTime ? limit : next)};
}

// Tracks.

/// Where what begins at an interesting time ends.
Result<TimeValue> FarEndInTrack(Track track, TimeQuery query, TimeValue time) {
  const TimeValue next = TRY(SearchTrack(track, query.BeyondStart(), time, time));
  if (next != kNoTime) return next;
  // With no further interesting time, the edit that holds this time sets the limit. An edit that
  // starts at 100 and lasts 50 gives 150 forwards and 100 backwards.
  const std::optional<EditPlace> edit = FindTrackEdit(track, time);
  if (!edit) return query.Forwards() ? (*track)->header.duration : GetTrackOffset(track);
  return Saturate<TimeValue>(query.Forwards() ? edit->start + (*track)->edits[edit->index].duration : edit->start);
}

Result<Finding> FindInTrack(Track track, TimeQuery query, TimeValue time, bool wantsDuration) {
  const MovieRecord& movie = MovieOf(track);
  const TimeValue end = (*track)->header.duration;
  if (!IsWithin(time, end)) return Error::kInvalidTime;
  if (HandlerOf(track) == ComponentId::kNone) return Error::kInvalidMedia;
  if (LeavesAtOnce(query, time, end)) return Finding();

  const bool heedsSegment = HeedsSegment(movie, query);
  // After a step the new start has not been looked at yet, so later rounds may answer it. The
  // origin stays the first time asked for, since media edits are told by comparison with the
  // description there.
  for (const TimeValue origin = time;; query = query.CountingStart()) {
    Finding finding = {TRY(SearchTrack(track, query, time, origin))};
    // Ends the search when all between the search time and the finding lies on one side of the
    // segment.
    if (finding.time == kNoTime || (heedsSegment && MissesSegment(movie, time, finding.time))) return Finding();
    // ClipToSegment needs the far end to see whether a finding reaches into the segment, even if
    // the caller wants no duration.
    if (wantsDuration || heedsSegment) {
      finding.duration = Distance(finding.time, TRY(FarEndInTrack(track, query, finding.time)));
    }
    if (ClipToSegment(track, query, finding)) return UnlessAtEnd(finding, query, end);
    if (finding.time == end && query.Forwards()) return Finding();
    time = finding.time + query.Step();
  }
}

// Movies.

/// The tracks of a movie that take part in a search.
struct TrackChoice {
  int16_t typeCount;
  const FourCc* types;

  // A disabled track is never chosen. Without a list of types each enabled one is; with a list, a
  // track needs a media that has one of the types, or one of them as a characteristic.
  bool operator()(Track track) const {
    if (!(*track)->IsEnabled()) return false;
    if (!types || typeCount <= 0) return true;
    const Media media = (*track)->media;
    return media && std::any_of(types, types + typeCount, [=](FourCc type) {
             return type == (*media)->mediaType || HasCharacteristic(track, type);
           });
  }
};

Result<TimeValue> SearchMovie(const MovieRecord& movie, TrackChoice chosen, TimeQuery query, TimeValue time,
                              TimeValue reference) {
  TimeValue nearest = kNoTime;
  for (const Track track : movie.tracks) {
    if (!chosen(track)) continue;
    // A track that is over before the search time still offers the movie's end to a search
    // forwards. In a movie of 900, searched from 700, a track of 600 offers 900, which loses to
    // another track's 750.
    const TimeValue afterTrack = query.Forwards() ? movie.header.duration : kNoTime;
    const TimeValue found =
        time <= (*track)->header.duration ? TRY(SearchTrack(track, query, time, reference)) : afterTrack;
    if (found == kNoTime) continue;
    if (nearest == kNoTime || (query.Forwards() ? found < nearest : found > nearest)) nearest = found;
  }
  return nearest;
}

// The result stays kNoTime where the track plays nothing.
TimeValue SyncTimeAt(Track track, TimeValue time) {
  const TimeValue mediaTime = MediaTimeOf(track, time);
  TimeValue sync = kNoTime;
  if (mediaTime != kNoTime) TellHandler(track, media_handler::GetSyncSampleTime, mediaTime, &sync);
  return sync;
}

/// Whether the track plays something else, of the kind that is looked for, at the two times.
bool Differs(Track track, TimeQuery query, TimeValue a, TimeValue b) {
  // If neither samples nor media edits are wanted, a track edit only has to be at another time,
  // and without that flag too any time will do.
  if (!query.Has(kAnySampleKind | kNextMediaEdit)) return !query.Has(kNextTrackEdit) || a != b;
  if (PlaysSameSample(track, a, b)) return false;
  // For sync samples another sample is not enough: two samples with the same sync time do not
  // differ.
  return !query.Has(kNextSyncSample) || SyncTimeAt(track, a) != SyncTimeAt(track, b);
}

/// What is nearest to `time` will do even where that time itself must not be found, if it is different enough.
Result<TimeValue> NextInMovie(const MovieRecord& movie, TrackChoice chosen, TimeQuery query, TimeValue time) {
  // The first search may answer the start itself. That result is kept only if some chosen track
  // differs there from what it plays at `time`; otherwise the search is repeated under the
  // caller's own flags.
  const TimeValue nearest = TRY(SearchMovie(movie, chosen, query.CountingStart(), time, time));
  if (nearest == kNoTime || query.Has(kNextMayBeStart)) return nearest;
  const auto differs = [&](Track track) { return chosen(track) && Differs(track, query, time, nearest); };
  return std::ranges::any_of(movie.tracks, differs) ? nearest : SearchMovie(movie, chosen, query, time, time);
}

Result<TimeValue> FarEndInMovie(const MovieRecord& movie, TrackChoice chosen, TimeQuery query, TimeValue time) {
  // Starting one unit onwards rules out `time` itself, yet still finds something that begins on
  // the very next unit. The reference stays at `time`, so media edits are compared with what holds
  // there.
  const TimeValue onwards = Saturate<TimeValue>(int64_t{time} + query.Step());
  const TimeValue next = TRY(SearchMovie(movie, chosen, query.CountingStart(), onwards, time));
  if (next != kNoTime) return next;
  if (HeedsSegment(movie, query)) return query.Forwards() ? movie.activeSegmentEnd : movie.activeSegmentStart;
  return query.Forwards() ? movie.header.duration : 0;
}

Result<Finding> FindInMovie(const MovieRecord& movie, TrackChoice chosen, TimeQuery query, TimeValue time,
                            bool wantsDuration) {
  const TimeValue end = movie.header.duration;
  if (!IsWithin(time, end)) return Error::kInvalidTime;
  if (std::ranges::none_of(movie.tracks, chosen)) return Error::kTrackNotInMovie;

  // A step back from a finding at 0 gives -1, which ends the loop with nothing found.
  for (; IsWithin(time, end) && !LeavesAtOnce(query, time, end); query = query.CountingStart()) {
    Finding finding = {TRY(NextInMovie(movie, chosen, query, time))};
    if (finding.time == kNoTime) break;
    if (wantsDuration || HeedsSegment(movie, query)) {
      finding.duration = Distance(finding.time, TRY(FarEndInMovie(movie, chosen, query, finding.time)));
    }
    // The first chosen track that accepts the finding settles it. A refusal leaves the finding
    // unchanged, so the next track judges the same one.
    const auto accepts = [&](Track track) { return chosen(track) && ClipToSegment(track, query, finding); };
    if (std::ranges::any_of(movie.tracks, accepts)) return UnlessAtEnd(finding, query, end);
    if (finding.time == end && query.Forwards()) break;
    time = finding.time + query.Step();
  }
  return Finding();
}

// The calls.

Error NextOfMedia(Media media, uint16_t flags, TimeValue time, Fixed rate, TimeValue* found, TimeValue* duration) {
  // The duration pointer also serves as `wantsDuration`: a null one spares the second search.
  return Hand(FindInMedia(media, {flags, rate}, time, duration), found, duration);
}

Error NextOfTrack(Track track, uint16_t flags, TimeValue time, Fixed rate, TimeValue* found, TimeValue* duration) {
  return Hand(FindInTrack(track, {flags, rate}, time, duration), found, duration);
}

Error NextOfMovie(Movie movie, uint16_t flags, int16_t typeCount, const FourCc* types, TimeValue time, Fixed rate,
                  TimeValue* found, TimeValue* duration) {
  return Hand(FindInMovie(**movie, {typeCount, types}, {flags, rate}, time, duration), found, duration);
}

// Goes straight to the search, without the range check, the segment or a duration. The return
// value is only a time, so a failure goes to SetMediaError.
TimeValue TrackCore(Track track, uint16_t flags, TimeValue time, Fixed rate, TimeValue reference) {
  return TimeOrNone(SearchTrack(track, {flags, rate}, time, reference));
}

TimeValue MovieCore(Movie movie, uint16_t flags, TimeValue time, Fixed rate, TimeValue reference, int16_t typeCount,
                    const FourCc* types) {
  return TimeOrNone(SearchMovie(**movie, {typeCount, types}, {flags, rate}, time, reference));
}

// A null duration counts as 0, so that only the time itself is tested against the segment. When
// the answer is false, the values written back are those that came in.
bool ClipForCaller(Track track, uint16_t flags, TimeValue* time, TimeValue* duration, Fixed rate) {
  Finding finding = {*time, duration ? *duration : 0};
  const bool stands = ClipToSegment(track, {flags, rate}, finding);
  Hand(finding, time, duration);
  return stands;
}

// A track that fails Require gives kNoTime, the same answer as one that plays nothing at that
// time.
TimeValue WholeMediaTime(TimeValue time, Track track) {
  return Failed(Require(track)) ? kNoTime : MediaTimeOf(track, time);
}

bool Matches(Track track, int16_t typeCount, const FourCc* types) { return TrackChoice{typeCount, types}(track); }

constexpr Row kRows[] = {
    Checked<GetMediaNextInterestingTime, NextOfMedia>, Checked<GetTrackNextInterestingTime, NextOfTrack>,
    Checked<GetMovieNextInterestingTime, NextOfMovie>, Checked<TrackNextInterestingCore, TrackCore>,
    Checked<MovieNextInterestingCore, MovieCore>,      Checked<ClipToActiveSegment, ClipForCaller>,
    Serve<TrackTimeToMediaTimeWhole, WholeMediaTime>,  Checked<TrackMatchesMediaTypes, Matches>,
};

}  // namespace
}  // namespace media

// A constexpr at namespace scope has internal linkage by default; `extern` lets other sources
// refer to it.
extern constexpr SelectorGroup kInterestingTimeSelectors = media::kRows;

}  // namespace hvml
