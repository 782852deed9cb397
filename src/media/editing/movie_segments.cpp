#include "media/editing/movie_segments.h"

#include <ranges>

#include "media/editing/track_segments.h"
#include "media/edits/insertion.h"

namespace hvml::media {
namespace {

/// From the last track to the first, until one fails.
Error EditTracks(Movie movie, auto edit) {
  for (const Track track : (*movie)->tracks | std::views::reverse) TRY(edit(track));
  return Error::kNone;
}

}  // namespace

Error InsertEmptyMovieSegment(Movie movie, TimeValue time, TimeValue duration) {
  if (duration < 0) return Error::kInvalidDuration;
  if (time < 0 || time >= (*movie)->header.duration) return Error::kInvalidTime;
  return EditTracks(movie, [=](Track track) { return InsertEmptyTrackSegment(track, time, duration); });
}

Error DeleteMovieSegment(Movie movie, TimeValue time, TimeValue duration) {
  return EditTracks(movie, [=](Track track) { return DeleteTrackSegment(track, time, duration); });
}

Error ScaleMovieSegment(Movie movie, TimeValue time, TimeValue oldDuration, TimeValue newDuration) {
  return EditTracks(movie, [=](Track track) {
    return time < (*track)->header.duration ? ScaleTrackSegment(track, time, oldDuration, newDuration) : Error::kNone;
  });
}

Error RepeatMovieSegment(Movie movie, TimeValue start, TimeValue duration, TimeValue destinationTime) {
  return EditTracks(movie,
                    [=](Track track) { return InsertTrackSegment(track, track, start, duration, destinationTime); });
}

void DeleteEmptyTracks(Movie movie) {
  DeleteTracksIf(movie, [](Track track) { return GetTrackOffset(track) == (*track)->header.duration; });
}

}  // namespace hvml::media
