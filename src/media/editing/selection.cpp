#include "media/editing/selection.h"

#include "media/editing/movie_insertion.h"
#include "media/editing/movie_segments.h"
#include "media/editing/progress.h"
#include "media/edits/track_edits.h"
#include "media/playback/control.h"
#include "media/playback/settings.h"
#include "support/checked.h"

namespace hvml::media {
namespace {

/// A movie as it was before its selection was edited.
struct Before {
  explicit Before(Movie movie)
      : time(GetMovieTime(movie, nullptr)),
        duration((*movie)->header.duration),
        selectionStart((*movie)->header.selectionTime),
        selectionDuration((*movie)->header.selectionDuration),
        selectionEnd(Saturate<TimeValue>(int64_t{selectionStart} + selectionDuration)) {}

  /// Moves the current time by as much as the movie has grown.
  void FollowContent(Movie movie) const {
    SetMovieTimeValue(movie, Saturate<TimeValue>(int64_t{time} + (*movie)->header.duration - duration));
  }

  TimeValue time;
  TimeValue duration;
  TimeValue selectionStart;
  TimeValue selectionDuration;
  TimeValue selectionEnd;
};

Result<OwnedMovie> CopyOfRange(Movie movie, TimeValue start, TimeValue duration, uint16_t operation) {
  const ProgressScope progress(movie, operation, [=] { return MovieRangeDataSize(movie, start, duration); });
  OwnedMovie copy = TRY(MakeEmptyMovie(0));
  TRY(SetMovieTimeScale(copy.Get(), (*movie)->header.timeScale));
  TRY(InsertMovieSegment(movie, copy.Get(), start, duration, 0, true));
  TRY(CopyMovieSettings(movie, copy.Get()));
  return copy;
}

}  // namespace

Movie CopyMovieSelectionToNew(Movie movie, uint16_t operation) {
  const MovieHeader& header = (*movie)->header;
  Result<OwnedMovie> copy = CopyOfRange(movie, header.selectionTime, header.selectionDuration, operation);
  SetMediaError(copy.error());
  return copy ? copy->Take() : nullptr;
}

Movie CopyMovieSelection(Movie movie) { return CopyMovieSelectionToNew(movie, kOperationCopy); }

Movie CutMovieSelection(Movie movie) {
  const Movie copy = CopyMovieSelectionToNew(movie, kOperationCut);
  if (copy) SetMediaError(ClearMovieSelection(movie));
  return copy;
}

Error PasteMovieSelection(Movie movie, Movie source) {
  if (!source) return Error::kInvalidMovie;
  const Before before(movie);
  const TimeValue duration = (*source)->header.duration;
  MovieHeader& header = (*movie)->header;
  header.currentTime = before.selectionEnd;

  const ProgressScope progress(movie, kOperationPaste | kOperationOnDestination,
                               [=] { return MovieRangeDataSize(source, 0, duration); });
  TRY(InsertMovieSegment(source, movie, 0, duration, before.selectionEnd, false));
  TRY(DeleteMovieSegment(movie, before.selectionStart, before.selectionDuration));
  DeleteEmptyTracks(movie);
  header.selectionDuration = ConvertBetweenMovieScales(source, movie, duration);
  if (int64_t{before.selectionStart} + header.selectionDuration < before.time) before.FollowContent(movie);
  return Error::kNone;
}

Error ClearMovieSelection(Movie movie) {
  const Before before(movie);
  TRY(DeleteMovieSegment(movie, before.selectionStart, before.selectionDuration));
  DeleteEmptyTracks(movie);
  (*movie)->header.selectionDuration = 0;
  if (before.time > before.selectionEnd) {
    before.FollowContent(movie);
  } else if (before.time > before.selectionStart) {
    SetMovieTimeValue(movie, before.selectionStart);
  }
  return Error::kNone;
}

Error MovieOfOneTrack(Movie movie, Track track, Movie* copy) {
  if (!copy) return Error::kBadParameter;
  *copy = nullptr;
  if (!track) return Error::kInvalidTrack;
  if ((*track)->movie != movie) return Error::kTrackNotInMovie;

  OwnedMovie whole = TRY(CopyOfRange(movie, 0, (*movie)->header.duration, kOperationCopy));
  DeleteTracksIf(whole.Get(), [=](Track other) { return (*other)->header.trackID != (*track)->header.trackID; });
  *copy = whole.Take();
  return Error::kNone;
}

}  // namespace hvml::media
