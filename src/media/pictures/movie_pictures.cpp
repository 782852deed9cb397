// The calls of hvml/movie_pictures.h. The media handlers draw into the current port, so the movie's own stays as it is.
#include "hvml/movie_pictures.h"

#include "hvml/media_handlers.h"
#include "hvml/pictures.h"
#include "media/edits/track_edits.h"
#include "media/layout/drawing_order.h"
#include "media/layout/geometry.h"
#include "media/layout/layout.h"
#include "media/layout/offscreen.h"
#include "media/layout/region_queries.h"
#include "media/layout/region_values.h"
#include "media/playback/active_segment.h"
#include "media/playback/control.h"
#include "media/playback/redraw.h"
#include "media/records/movies.h"
#include "media/records/tracks.h"
#include "media/serve.h"
#include "support/checked.h"

namespace hvml {
namespace media {
namespace {

// A null visible region means that the port never opened, since StartPicture zeroes it first; then
// only the saved port is put back. So the same call serves a failed start and a finished
// recording.
void ClosePort(PictureRecordingState& state) {
  if (state.port.visibleRegion) CloseColorDrawingPort(&state.port);
  imaging::ExchangeCurrentPort(state.savedPort);
}

// Answers false when either the port or the picture could not be made. By then savedPort is set,
// so the caller must still run ClosePort.
bool StartPicture(PictureRecordingState& state) {
  ColorDrawingPort& port = state.port;
  port = {};
  state.picture = nullptr;
  state.savedPort = imaging::ExchangeCurrentPort(nullptr);
  OpenColorDrawingPort(&port);
  if (!port.visibleRegion) return false;

  ClipPortToRect(&state.bounds);
  CopyRegionData(port.clipRegion, port.visibleRegion);
  (*port.pixelMap)->bounds = state.bounds;
  NotePortChanged(AsPort(&port));
  state.picture = StartPictureV1(&state.bounds);
  return state.picture;
}

/// Starts a picture in a port of its own, with all of the movie active.
Error OpenRecording(PictureRecordingState& state, Movie movie, const Rect& bounds) {
  state.movie = movie;
  state.bounds = bounds;
  // A failure is undone here, before the movie's segment and activity are touched, so no
  // CloseRecording may follow it.
  if (!StartPicture(state)) {
    ClosePort(state);
    return Error::kOutOfMemory;
  }
  // Without an active segment both saved values are kNoTime, which SetActiveSegment later takes as
  // the whole movie again.
  const Segment segment = ActiveSegmentOf(movie);
  state.savedSegmentStart = segment.start;
  state.savedSegmentDuration = segment.duration;
  state.savedActive = (*movie)->active;
  SetActiveSegment(movie, kWholeMovie);
  SetMovieActive(movie, true);
  return Error::kNone;
}

PictureHandle CloseRecording(PictureRecordingState& state) {
  // Whoever drew since the start may have left another port current. The picture must be finished
  // in its own port, and before that port is closed.
  imaging::ExchangeCurrentPort(AsPort(&state.port));
  FinishPictureRecording();
  ClosePort(state);
  SetActiveSegment(state.movie, {state.savedSegmentStart, state.savedSegmentDuration});
  SetMovieActive(state.movie, state.savedActive);
  return state.picture;
}

/// A picture that lacks a track is no picture.
PictureHandle KeptUnless(Error error, PictureHandle picture) {
  if (!Failed(Report(error))) return picture;
  DisposePictureHandle(picture);
  return nullptr;
}

/// `clip` is the region of the track's layout to which it is confined.
Error DrawTrack(Track track, TimeValue time, uint32_t usage, OwnedRegion TrackRecord::*clip) {
  const TrackRecord& record = **track;
  // A track that has nothing to show here counts as success, so that the loops over tracks go on
  // to the next one.
  if (!record.media || !record.HasFlags(usage) || !TrackIsActiveAt(track, kTrackEnabled, time, 0)) return Error::kNone;
  // A stored media duration may be anything, the most negative one too.
  const TimeValue mediaTime = Saturate<TimeValue>(
      std::min<int64_t>(TrackTimeToMediaTime(time, track), int64_t{(*record.media)->header.duration} - 1));
  RetargetIfNeeded(track);
  // With a media duration of 600 the time is held to at most 599; with a duration of 0 it is at
  // most -1, and the track is passed over here.
  if (mediaTime < 0 || !(record.IsVisual() || record.drawFirst)) return Error::kNone;

  // The handler must draw now although it has drawn this sample before, and must not believe it on the screen after.
  const OwnedRegion everywhere = TRY(RegionOf(kWideOpenRect));
  TellHandler(track, media_handler::InvalidateArea, everywhere.Get());
  // The layout comes first, since `clip` is only looked up in the record when it is sent: the
  // handler gets the region as laid out for this time.
  UpdateMovieLayout(record.movie, time);
  SendTrackMatrix(track);
  SendTrackClip(track, record.*clip);

  const MovieRecord& movie = MovieOf(track);
  const TimeRecord movieTime = {time, movie.header.timeScale, movie.timeBase};
  const Error outcome = TellHandler(track, media_handler::PrepareForTime, 0, mediaTime, &movieTime);
  TellHandler(track, media_handler::InvalidateArea, everywhere.Get());
  return outcome;
}

Error DrawMovie(Movie movie, TimeValue time, uint32_t usage) {
  for (const Track track : BackToFront(**movie)) TRY(DrawTrack(track, time, usage, &TrackRecord::displayRegion));
  return Error::kNone;
}

/// The track whole, whatever stands in front of it, after those that may feed it.
Error DrawTrackAlone(Track track, TimeValue time) {
  // The loop relies on the tracks marked drawFirst standing at the back of the order, and ends at
  // the first one without the mark.
  for (const Track feeder : BackToFront(MovieOf(track))) {
    if (!(*feeder)->drawFirst) break;
    TRY(DrawTrack(feeder, time, 0, &TrackRecord::displayRegion));
  }
  return DrawTrack(track, time, 0, &TrackRecord::displayBoundsRegion);
}

void Enable(Track track, bool enabled) {
  // The mask confines the change to the enabled bit. The drawing order depends on which tracks
  // take part, so it is rebuilt at once.
  SetTrackFlags(track, kTrackChangeUncounted | (enabled ? uint32_t{kTrackEnabled} : 0), kTrackEnabled);
  RebuildMovieDrawingOrder((*track)->movie);
}

/// What a query about a movie or track answers for one instant, be that in the active segment or not.
template <typename MovieOrTrack>
OwnedRegion ShownAt(RegionHandle (*query)(MovieOrTrack, TimeValue, TimeValue), MovieOrTrack subject, Movie movie,
                    TimeValue time) {
  // The segment stays aside only while this local lives, so the query has to finish within the
  // function.
  const auto wholeMovie = SetSegmentAside(**movie);
  return OwnedRegion(query(subject, time, 0));
}

// After true, EndRecording must follow with the same state; after false there is nothing to end.
bool BeginRecording(PictureRecordingState* state, Movie movie, TimeValue time) {
  if (Failed(Require(movie))) return false;
  MovieRecord& record = **movie;
  const OwnedRegion shown = ShownAt(GetMovieSegmentBoundsRegion, movie, movie, time);
  if (Failed(Report(OpenRecording(*state, movie, shown ? BoundsOf(shown) : record.movieBox)))) return false;

  if (shown) SetPortClipRegion(shown.Get());
  // Drawing another instant into a picture must not mark parts of the movie on the screen as
  // invalid. The old value is kept, as it may already be true.
  state->savedSuppression = std::exchange(record.suppressInvalidRegion, true);
  state->savedMatrix = record.header.matrix;
  RebuildMovieDrawingOrder(movie);
  return true;
}

PictureHandle EndRecording(PictureRecordingState* state) {
  const Rect nowhere = {};
  ClipPortToRect(&nowhere);
  const PictureHandle picture = CloseRecording(*state);
  // The matrix and the drawing order are put back while invalidation is still suppressed; the flag
  // has to be restored last.
  SetMovieMatrixWithFlags(state->movie, &state->savedMatrix, kMatrixChangeUncounted);
  RebuildMovieDrawingOrder(state->movie);
  (*state->movie)->suppressInvalidRegion = state->savedSuppression;
  return picture;
}

Error DrawRequested(Track track, const PictureDrawRequest* request) {
  return DrawTrack(track, request->time, request->usage, &TrackRecord::displayRegion);
}

PictureHandle PictureOfUsage(Movie movie, TimeValue time, uint32_t usage) {
  time = InstantShownAt(time, (*movie)->header.duration);
  PictureRecordingState state;
  if (!BeginRecording(&state, movie, time)) return nullptr;
  const Error outcome = DrawMovie(movie, time, usage);
  // EndRecording runs as an argument, before KeptUnless looks at the outcome, so the movie gets
  // its state back even when a track failed to draw.
  return KeptUnless(outcome, EndRecording(&state));
}

PictureHandle PictureOfMovie(Movie movie, TimeValue time) {
  return PictureOfUsage(movie, time, kTrackEnabled | kTrackInMovie);
}

PictureHandle PictureOfPoster(Movie movie) {
  // The scope lasts until the picture is done, so that layout and bounds also see the poster's
  // tracks. The enabled bit is not passed on as usage, because DrawTrack tests it anyway.
  const UsageScope poster(movie, kTrackEnabled | kTrackInPoster);
  return PictureOfUsage(movie, (*movie)->header.posterTime, kTrackInPoster);
}

PictureHandle PictureOfTrack(Track track, TimeValue time) {
  const TrackRecord& record = **track;
  // The track's duration itself is still a valid time: with a duration of 600, 600 passes and 601
  // is refused.
  if (time < 0 || time > record.header.duration) {
    SetMediaError(Error::kInvalidTime);
    return nullptr;
  }
  time = InstantShownAt(time, record.header.duration);
  // The old state is captured before the track is enabled, and is restored on each return below,
  // after the recording has closed. DrawTrack would pass over a disabled track.
  const ScopeExit restore([track, wasEnabled = record.IsEnabled()] { Enable(track, wasEnabled); });
  Enable(track, true);

  const Rect bounds = BoundsOf(ShownAt(GetTrackSegmentBoundsRegion, track, record.movie, time));
  PictureRecordingState state;
  if (Failed(Report(OpenRecording(state, record.movie, bounds)))) return nullptr;
  // Finding the bounds has laid the movie out for its present time.
  MovieOf(track).needsRedraw = true;
  const Error outcome = DrawTrackAlone(track, time);
  return KeptUnless(outcome, CloseRecording(state));
}

constexpr Row kRows[] = {
    Checked<GetMoviePicture, PictureOfMovie>,          Checked<GetMoviePictureWithFlags, PictureOfUsage>,
    Checked<GetMoviePosterPicture, PictureOfPoster>,   Checked<GetTrackPicture, PictureOfTrack>,
    Serve<BeginMoviePictureRecording, BeginRecording>, Checked<DrawTrackIntoPicture, DrawRequested>,
    Serve<EndMoviePictureRecording, EndRecording>,
};

}  // namespace
}  // namespace media

// A constexpr variable has internal linkage by default; extern lets other source files refer to
// this one.
extern constexpr SelectorGroup kMoviePictureSelectors = media::kRows;

}  // namespace hvml
