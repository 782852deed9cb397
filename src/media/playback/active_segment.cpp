/*
 * Keeps the stretch of a movie that plays and makes its time base and media handlers agree with
 * it. A requested segment is confined to what the present mode allows, stored in the movie record,
 * set as the bounds of the time base and then announced to the media. The playback range of a
 * media is worked out from the same stored segment and the track's edits.
 */
#include "media/playback/active_segment.h"

#include "hvml/media_handlers.h"
#include "media/records/movies.h"
#include "media/time/time_bases.h"
#include "support/checked.h"

namespace hvml::media {
namespace {

/// From `start` up to `end`.
struct Span {
  TimeValue start;
  TimeValue end;
};

Span SpanOf(TimeValue start, TimeValue duration) { return {start, Saturate<TimeValue>(int64_t{start} + duration)}; }

/// All that the movie may play in its present mode.
Span PlayableSpan(const MovieRecord& movie) {
  const MovieHeader& header = movie.header;
  return movie.usage & kTrackInPreview ? SpanOf(header.previewTime, header.previewDuration) : Span{0, header.duration};
}

// A span outside the limits becomes empty at the nearer limit. Within 100 to 600, the span 50 to
// 900 becomes 100 to 600, and 700 to 900 becomes 600 to 600.
Span Confined(Span span, Span limits) {
  const TimeValue start = std::max(std::min(span.start, limits.end), limits.start);
  return {start, std::max(std::min(span.end, limits.end), start)};
}

/// In the order that never leaves the base with its start after its stop.
void BoundTimeBase(const MovieRecord& movie, Span span) {
  const TimeScale scale = movie.header.timeScale;
  const TimeRecord start = {span.start, scale, movie.timeBase};
  const TimeRecord stop = {span.end, scale, movie.timeBase};
  // Going from 0-100 to 200-300, the stop moves first, as 200 is past the old stop; going back,
  // the start moves first.
  const bool stopFirst = span.start >= GetTimeBaseStopTime(movie.timeBase, scale, nullptr);
  if (stopFirst) SetTimeBaseStopTime(movie.timeBase, &stop);
  SetTimeBaseStartTime(movie.timeBase, &start);
  if (!stopFirst) SetTimeBaseStopTime(movie.timeBase, &stop);
}

/// From the first to the last instant within `limits` at which the track plays anything.
std::optional<Span> PlayedSpan(const TrackRecord& track, Span limits) {
  std::optional<Span> played;
  TimeValue editStart = 0;
  // Empty edits between played ones are included. Edits of 100 played, 50 empty and 200 played,
  // with limits 20 to 250, give 20 to 250.
  for (const EditListEntry& edit : track.edits) {
    const Span whole = SpanOf(editStart, edit.duration);
    const Span part = Confined(whole, limits);
    if (!edit.IsEmpty() && part.start < part.end) played = Span{played ? played->start : part.start, part.end};
    editStart = whole.end;
  }
  return played;
}

}  // namespace

Segment ActiveSegmentOf(Movie movie) {
  const MovieRecord& record = **movie;
  if (!record.HasActiveSegment()) return kWholeMovie;
  return {record.activeSegmentStart, record.activeSegmentEnd - record.activeSegmentStart};
}

void SetActiveSegment(Movie movie, Segment segment) {
  MovieRecord& record = **movie;
  if (segment.start < 0) segment = kWholeMovie;
  if (segment == ActiveSegmentOf(movie)) return;

  const Span asked = segment == kWholeMovie ? Span{0, record.header.duration} : SpanOf(segment.start, segment.duration);
  const Span span = Confined(asked, PlayableSpan(record));
  // Only the start tells that there is no active segment; the end is stored in either case.
  record.activeSegmentStart = segment == kWholeMovie ? kNoTime : span.start;
  record.activeSegmentEnd = span.end;

  BoundTimeBase(record, span);
  VisitMedia(movie,
             [=](Media media) { return TellHandler(media, media_handler::PrepareForMovie, span.start, span.end); });
}

void GetMediaPlaybackRange(Media media, TimeValue* start, TimeValue* duration) {
  const MovieRecord& movie = MovieOf(media);
  const TrackRecord& track = TrackOf(media);
  std::optional<Span> played;
  if (movie.active && track.PlaysIn(movie.usage)) {
    const Span segment = {movie.activeSegmentStart, movie.activeSegmentEnd};
    played = PlayedSpan(track, movie.HasActiveSegment() ? segment : PlayableSpan(movie));
  }
  // An inactive movie, a track that does not play in this mode and a track without played edits
  // all answer kNoTime and a duration of 0.
  Deliver(start, played ? played->start : kNoTime);
  Deliver(duration, played ? Saturate<TimeValue>(int64_t{played->end} - played->start) : 0);
}

}  // namespace hvml::media
