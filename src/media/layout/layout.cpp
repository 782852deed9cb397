/*
 * Decides when a movie's layout has run out and has it computed again. UpdateMovieLayout surveys
 * the tracks for their opacity and next change, has the region pass store the new regions, and
 * then plans offscreen composition. That order matters: the pass reads the opacity flags, and the
 * plan reads the composition region that the pass leaves behind. The change times noted in the
 * movie and its tracks let an update return at once while nothing has been crossed.
 */
#include "media/layout/layout.h"

#include "hvml/media_handlers.h"
#include "media/edits/track_edits.h"
#include "media/layout/drawing_order.h"
#include "media/layout/offscreen.h"
#include "media/layout/region_values.h"
#include "media/layout/regions.h"
#include "media/playback/control.h"
#include "support/checked.h"

namespace hvml::media {
namespace {

// Negative, so that HasCrossed takes it for no change at all.
constexpr TimeValue kNever = -1;

// A handler's answer to IsOpaque.
constexpr uint32_t kOpaque = 1;
constexpr uint32_t kOpaqueHint = 2;

/// A moment of a movie, and the direction in which it is left.
struct Moment {
  TimeValue time;
  bool backwards;

  // Going forwards, reaching the change is enough; going backwards, it has to be passed. A change
  // at 100 has been crossed at 100 forwards, but only at 99 backwards.
  bool HasCrossed(TimeValue change) const { return change >= 0 && (backwards ? time < change : time >= change); }

  TimeValue Nearer(TimeValue a, TimeValue b) const {
    if (a == kNever || b == kNever) return a == kNever ? b : a;
    return backwards ? std::max(a, b) : std::min(a, b);
  }
};

/// What the tracks tell of themselves for a new layout.
struct Survey {
  TimeValue nextChange = kNever;
  bool someTrackComposes = false;
};

/// Whether a track shows anything, and until when that holds.
struct Visibility {
  bool visible = false;
  TimeValue until = kNever;
};

// An edit with a negative mediaTime shows nothing. Neighbouring edits of one kind form a single
// run, and the end of that run is the answer. With edits of 100 and 50 that show, then an empty
// one, the track is visible at 20 until 150.
Visibility VisibilityAhead(Track track, TimeValue time) {
  const std::optional<EditPlace> place = FindTrackEdit(track, time);
  if (!place) return {};
  const EditList& edits = (*track)->edits;
  const bool visible = edits[place->index].mediaTime >= 0;

  int64_t start = place->start;
  for (const EditListEntry& edit : edits.Entries().subspan(place->index)) {
    if ((edit.mediaTime >= 0) != visible) return {visible, Saturate<TimeValue>(start)};
    start += edit.duration;
  }
  // The run lasts to the end of the track, which is a change only if the movie goes on after it.
  const TimeValue end = (*track)->header.duration;
  return {visible, end < MovieOf(track).header.duration ? end : kNever};
}

Visibility VisibilityBehind(Track track, TimeValue time) {
  const EditList& edits = (*track)->edits;
  const std::optional<EditPlace> place = FindTrackEdit(track, time);
  const bool visible = place && edits[place->index].mediaTime >= 0;

  // Past the edits, the walk starts at the end of the list, as part of an invisible run. With an
  // empty edit of 30 before one of 100 that shows, the answer at time 80 is 30, where the visible
  // run starts.
  EditPlace run = place.value_or(EditPlace{edits.size(), (*track)->header.duration});
  for (; run.index > 0; --run.index) {
    const EditListEntry& earlier = edits[run.index - 1];
    if ((earlier.mediaTime >= 0) != visible) return {visible, Saturate<TimeValue>(run.start)};
    run.start -= earlier.duration;
  }
  return {visible, kNever};
}

TimeValue NextBoundsChange(Track track) {
  TimeValue time = kNever;
  return Failed(AskHandler(track, media_handler::NextBoundsChange, &time)) ? kNever : time;
}

void AskOpacity(Track track) {
  // A handler may write the whole word or only its low byte.
  uint32_t answer = kOpaque;
  // The result is not looked at: a handler that fails without writing leaves the track opaque.
  TellHandler(track, media_handler::IsOpaque, reinterpret_cast<Flag*>(&answer));
  (*track)->drawsDirectly = answer & kOpaque;
  (*track)->opaqueHint = answer & kOpaqueHint;
}

void SurveyTrack(Track track, Moment moment, Survey& survey) {
  TrackRecord& record = **track;
  const MovieRecord& movie = MovieOf(track);
  if (!record.PlaysIn(movie.usage) || !record.IsVisual()) {
    record.drawsDirectly = true;
    return;
  }

  auto [visible, change] =
      moment.backwards ? VisibilityBehind(track, moment.time) : VisibilityAhead(track, moment.time);
  if (!movie.preparing) {
    change = moment.Nearer(change, NextBoundsChange(track));
    record.drawsDirectly = true;
    if (visible) AskOpacity(track);
    survey.someTrackComposes |= !record.drawsDirectly;
  }
  survey.nextChange = moment.Nearer(survey.nextChange, change);

  const TimeValue endOfPlay = moment.backwards ? 0 : movie.header.duration;
  // A visible track without a change of its own is noted as lasting to the end of play, which is 0
  // when going backwards.
  record.nextLayoutChange = change == kNever && visible ? endOfPlay : change;
}

Survey SurveyAllTracks(const MovieRecord& movie, Moment moment) {
  Survey survey;
  for (const Track track : movie.tracks) SurveyTrack(track, moment, survey);
  return survey;
}

Survey SurveyChangedTracks(const MovieRecord& movie, Moment moment) {
  // A movie that is composing stays so in a partial survey, even if the track that called for it
  // is now opaque. Only a full survey starts from false.
  Survey survey = {.someTrackComposes = movie.composing};
  for (const Track track : BackToFront(movie)) {
    if (moment.HasCrossed((*track)->nextLayoutChange)) {
      SurveyTrack(track, moment, survey);
    } else {
      survey.nextChange = moment.Nearer(survey.nextChange, (*track)->nextLayoutChange);
      survey.someTrackComposes |= !(*track)->drawsDirectly;
    }
  }
  return survey;
}

/// A movie that has played to its end keeps its last picture, even if a track ends there too.
bool HasOutlivedLayout(const MovieRecord& movie, Moment moment) {
  if (!moment.HasCrossed(movie.nextLayoutChange)) return false;
  if (moment.backwards) return true;
  // At the end of the segment the last picture stays. With a segment end and a change both at 400,
  // time 400 has crossed the change, yet the layout is kept.
  if (movie.HasActiveSegment()) return moment.time < movie.activeSegmentEnd;
  return moment.time < movie.header.duration || movie.nextLayoutChange != movie.header.duration;
}

void PlanComposition(Movie movie, bool someTrackComposes) {
  MovieRecord& record = **movie;
  // The region pass leaves compositionRegion absent when no see-through track shows anything, and
  // then no offscreen world is needed.
  record.offscreenPlanned = someTrackComposes && record.compositionRegion;
  if (record.offscreenPlanned) {
    SetMediaError(UpdateMovieOffscreen(movie));
  } else if (std::exchange(record.composing, false)) {
    record.compositionRegion.Reset();
    DisposeMovieOffscreen(movie, true);
  }
}

}  // namespace

void UpdateMovieLayout(Movie movie, TimeValue time) {
  MovieRecord& record = **movie;
  if (time == kNow) time = GetMovieTime(movie, nullptr);
  const Moment moment = {InstantShownAt(time, record.header.duration), record.effectiveRate < 0};

  // There was no room for the offscreen world last time: try again.
  if (record.offscreenPlanned && !record.offscreenWorld) record.needsRedraw = true;
  if (!record.needsRedraw && !HasOutlivedLayout(record, moment)) return;

  const Survey survey = record.needsRedraw ? SurveyAllTracks(record, moment) : SurveyChangedTracks(record, moment);
  record.nextLayoutChange = survey.nextChange;
  ComputeMovieLayoutAt(movie, moment.time);
  record.layoutFresh = true;
  PlanComposition(movie, survey.someTrackComposes);
}

void ComputeMovieLayoutAt(Movie movie, TimeValue time) {
  // The returned handle is dropped here because the movie's segmentRegion owns it.
  ComputeSegmentRegion(movie, (*movie)->usage, time, 0, true, TrackShapes::kByHandler);
  FinishMovieLayout(movie);
  (*movie)->needsRedraw = false;
}

void FinishMovieLayout(Movie movie) {
  MovieRecord& record = **movie;
  // Of several layouts between two redraws, only the first was ever on the screen.
  OwnedRegion previous = std::move(record.displayBoundsRegion);
  if (!record.invalidRegion && !IsEmpty(previous)) record.invalidRegion = std::move(previous);

  Result<OwnedRegion> shown = Clipped(record.segmentRegion, record.displayClipRegion);
  if (!Failed(Report(shown.error()))) record.displayBoundsRegion = *std::move(shown);
  Clip(record.compositionRegion, record.displayClipRegion);
}

bool TrackIsActiveAt(Track track, uint16_t usage, TimeValue time, TimeValue duration) {
  const TrackRecord& record = **track;
  const MovieRecord& movie = MovieOf(track);
  if (!record.HasFlags(usage)) return false;

  int64_t start = time == kNow ? GetMovieTime(record.movie, nullptr) : time;
  // A duration of zero or less asks about a single instant. The sum is made in 64 bits so that it
  // cannot overflow.
  int64_t end = start + std::max(duration, 0);
  if (movie.HasActiveSegment()) {
    start = std::max<int64_t>(start, movie.activeSegmentStart);
    end = std::min<int64_t>(end, movie.activeSegmentEnd);
    if (start > end) return false;
  }
  const TimeValue trackEnd = record.header.duration;
  // A track that ends at 600 is over at 600, unless the movie ends there too.
  if (start > trackEnd || (start == trackEnd && trackEnd != movie.header.duration)) return false;

  // The last instant asked about, held within the track. For a start of 600, no duration and a
  // track end of 600 it is 599, and the search for an edit then starts there as well.
  const int64_t last = std::min(std::max(start, end - 1), int64_t{trackEnd} - 1);
  const std::optional<EditPlace> place = FindTrackEdit(track, Saturate<TimeValue>(std::min(start, last)));
  if (!place) return false;
  int64_t editStart = place->start;
  for (const EditListEntry& edit : record.edits.Entries().subspan(place->index)) {
    if (editStart > last) break;
    if (!edit.IsEmpty()) return true;
    editStart += edit.duration;
  }
  return false;
}

}  // namespace hvml::media
