#include "media/playback/preview.h"

#include "media/errors.h"
#include "media/layout/drawing_order.h"
#include "media/layout/geometry.h"
#include "media/playback/active_segment.h"
#include "media/playback/control.h"
#include "media/playback/invalidation.h"
#include "media/playback/task.h"
#include "media/time/time_bases.h"
#include "support/matrix.h"

namespace hvml::media {
namespace {

/// What a movie is doing, so that it can take it up again.
struct PlayState {
  explicit PlayState(Movie movie)
      : usage((*movie)->usage),
        segment(ActiveSegmentOf(movie)),
        time(GetMovieTime(movie, nullptr)),
        rate((*movie)->rate) {}

  uint16_t usage;
  Segment segment;
  TimeValue time;
  Fixed rate;
};

Segment PreviewOf(Movie movie) { return {(*movie)->header.previewTime, (*movie)->header.previewDuration}; }

void Show(Movie movie, uint16_t usage, Segment segment) {
  (*movie)->usage = usage;
  SetActiveSegment(movie, segment);
  RebuildMovieDrawingOrder(movie);
}

/// False if the host has disposed of the movie meanwhile.
bool PlayTurns(Movie movie, PreviewCallout* callout, Word refCon) {
  for (;;) {
    MovieServiceTask(movie, 0);
    if (!IsLive(movie)) return false;
    if (Failed(PeekMediaError()) || IsMovieDone(movie)) return true;
    if (callout && callout(refCon)) return IsLive(movie);
  }
}

/// Only an error of a turn ends the preview. One that starting it met, such as a sound track's in a library without
/// sound, leaves the movie to play without that track, as StartMovie does; the call still tells of it.
bool PlayToTheEnd(Movie movie, PreviewCallout* callout, Word refCon) {
  const Error starting = GetAndClearMediaError();
  const bool live = PlayTurns(movie, callout, refCon);
  SetMediaError(starting);
  return live;
}

void MoveIntoPosterBox(Movie movie) {
  TransformMatrix3x3 matrix = (*movie)->header.matrix;
  math::MatrixFromRectPair(matrix, MovieBoxOf(movie), (*movie)->posterBox);
  SetMovieMatrixWithFlags(movie, &matrix, kMatrixChangeUncounted);
}

}  // namespace

bool GetMoviePreviewMode(Movie movie) { return (*movie)->usage == kTrackInPreview; }

void SetMoviePreviewMode(Movie movie, bool preview) {
  if (GetMoviePreviewMode(movie) == preview) return;
  Show(movie, preview ? kTrackInPreview : kTrackInMovie, preview ? PreviewOf(movie) : kWholeMovie);
}

void SetMoviePreviewTime(Movie movie, TimeValue start, TimeValue duration) {
  (*movie)->header.previewTime = start;
  (*movie)->header.previewDuration = duration;
  if (GetMoviePreviewMode(movie)) SetActiveSegment(movie, PreviewOf(movie));
  CountMovieChange(movie);
}

void PlayMoviePreview(Movie movie, PreviewCallout* callout, Word refCon) {
  const PlayState before(movie);
  const TimeBase base = (*movie)->timeBase;
  const uint16_t baseFlags = GetTimeBaseFlags(base);
  // Nothing but a callout could end a preview that loops.
  if (!callout) SetTimeBaseFlags(base, baseFlags & ~(kTimeBaseLoops | kTimeBaseBounces));

  SetMoviePreviewMode(movie, true);
  GoToMovieStart(movie);
  SetMovieRate(movie, kFixedOne);
  if (!PlayToTheEnd(movie, callout, refCon)) return;

  // The old time may lie outside the preview, so it can only be set once the bounds are the old ones.
  if (before.rate == 0) SetMovieRate(movie, 0);
  Show(movie, before.usage, before.segment);
  if (!callout) SetTimeBaseFlags(base, baseFlags);
  if (before.rate != 0) SetMovieTimeValue(movie, before.time);
  SetMovieRate(movie, before.rate);
}

void ShowMoviePoster(Movie movie) {
  const PlayState before(movie);
  const TransformMatrix3x3 matrix = (*movie)->header.matrix;

  SetMovieRate(movie, 0);
  Show(movie, kTrackInPoster, kWholeMovie);
  SetMovieTimeValue(movie, (*movie)->header.posterTime);
  if ((*movie)->posterBoxSet) MoveIntoPosterBox(movie);
  // A handler draws only what changed since it last drew, which the window may have lost since.
  if ((*movie)->port) InvalidateMovieRegion(movie, nullptr);
  MovieServiceTask(movie, 0);
  if (!IsLive(movie)) return;

  SetMovieMatrixWithFlags(movie, &matrix, kMatrixChangeUncounted);
  Show(movie, before.usage, before.segment);
  SetMovieTimeValue(movie, before.time);
  SetMovieRate(movie, before.rate);
}

}  // namespace hvml::media
