/*
 * Takes a controller from one movie to another, and works out again what it keeps about its movie
 * whenever that movie is edited. AttachMovie lets go of the old movie, places the new one and
 * finishes through movie_controller::MovieChanged. MovieChanged rereads the port, chapters,
 * timeline and traits, then follows the geometry, lays out and composes the bar, and last installs
 * the palette. State is shared through Controller, whose movie is null while none is attached.
 */
#include "components/controller/attachment.h"

#include "components/controller/badge.h"
#include "components/controller/bar.h"
#include "components/controller/chapters.h"
#include "components/controller/drag.h"
#include "components/controller/layout.h"
#include "components/controller/palette.h"
#include "components/controller/playback.h"
#include "components/controller/ports.h"
#include "components/controller/selection.h"
#include "hvml/media_handlers.h"
#include "hvml/media_layer.h"
#include "hvml/movie_loading.h"
#include "hvml/movies.h"

namespace hvml::controller {
namespace {

/// Of a track whose movie is to show no timeline.
constexpr FourCc kNoTimelineCharacteristic = "noti"_cc;

// Index 1 asks for the first match. Disabled tracks do not count, so switching off a movie's only
// audible track clears has.sound at the next ReadTraits.
bool HasEnabledTrack(Movie movie, FourCc type, TrackSearchFlags by) {
  return GetMovieIndexedTrackOfType(movie, 1, type, uint32_t{by} | kFindEnabledOnly) != nullptr;
}

void ReadTraits(Controller& c) {
  c.has = {.sound = HasEnabledTrack(c.movie, kAudibleCharacteristic, kFindByCharacteristic),
           .sprites = HasEnabledTrack(c.movie, kSpriteMediaType, kFindByMediaType),
           .links = HasEnabledTrack(c.movie, kLinksCharacteristic, kFindByCharacteristic),
           .noTimeline = HasEnabledTrack(c.movie, kNoTimelineCharacteristic, kFindByCharacteristic)};
}

// The preview is kept as a start and an end, not as a start and a duration. The old one is dropped
// first, so a movie that has left preview mode does not keep it.
void ReadTimeline(Controller& c) {
  Timeline& time = c.time;
  time.scale = GetMovieTimeScale(c.movie);
  time.duration = GetMovieDuration(c.movie);
  time.preview.reset();
  if (GetMoviePreviewMode(c.movie)) {
    Selection preview;
    GetMoviePreviewTime(c.movie, &preview.start, &preview.duration);
    time.preview = {preview.start, preview.End()};
  }
}

void ReadLoadingState(Controller& c) {
  Flag loading = false;
  IsMovieStillLoading(c.movie, &loading);
  c.time.loading = loading;
  c.time.loadedTime = Timeline::kAllLoaded;
  CheckLoadedTime(c);
}

void ReadMoviePort(Controller& c) {
  GetMovieDestination(c.movie, &c.moviePort, nullptr);
  c.moviePortIsWindow = IsListedWindow(c.moviePort);
}

/// Whatever the movie covers at any time, with its frame and within the clips.
OwnedRegion WholeMovieRegion(const Controller& c) {
  OwnedRegion region(GetMovieSegmentBoundsRegion(c.movie, 0, GetMovieDuration(c.movie)));
  if (region && c.DrawsFrame()) InsetRegionBy(region.Get(), -1, -1);
  LimitTo(region, c.movieClip);
  LimitTo(region, c.clip);
  return region;
}

/// Has the host draw what was covered before and is not now.
void InvalidateUncovered(const Controller& c, const OwnedRegion& before, const OwnedRegion& now) {
  if (!before || !now || !c.moviePortIsWindow || !c.MayInvalidate()) return;
  // The difference is written into `now` itself, so callers must pass a region that they do not
  // need afterwards.
  SubtractRegions(before.Get(), now.Get(), now.Get());
  if (!IsRegionEmpty(now.Get())) InvalidateIn(c.moviePort, now.Get());
}

void MoveBadge(Controller& c, const Rect& oldBounds) {
  PlaceBadge(c);
  if (!c.badge.used || c.visible || c.badge.bounds == oldBounds || !c.moviePortIsWindow || !c.MayInvalidate()) return;
  InvalidateIn(c.moviePort, oldBounds);
  InvalidateIn(c.moviePort, c.badge.bounds);
}

/// True if the movie's region has changed.
bool FollowGeometry(Controller& c, const OwnedRegion& coveredBefore, bool needsPlacing) {
  const Rect oldBadge = c.badge.bounds;
  const OwnedRegion oldRegion = std::exchange(c.movieRegion, WholeMovieRegion(c));
  // Decided now, since UpdateMovieClip below sets c.movieRegion once more.
  const bool changed = !RegionsEqualOrBothAbsent(oldRegion.Get(), c.movieRegion.Get());
  if (c.movieRegion) c.movieFrame = (*c.movieRegion.Get())->bounds;
  if (needsPlacing) movie_controller::PositionController(c.target, nullptr, nullptr, kNewControllerTopLeft);

  // The badge takes its place from c.movieRegion, and the clip leaves a hole for the badge, hence
  // region, badge and clip in that order.
  MoveBadge(c, oldBadge);
  UpdateMovieClip(c);
  InvalidateUncovered(c, coveredBefore, OwnedRegion(movie_controller::GetWindowRegion(c.target, MovieDisplayArea())));
  InvalidateUncovered(c, oldRegion, OwnedRegion(GetMovieDisplayBoundsRegion(c.movie)));
  return changed;
}

void FollowPlayback(Controller& c) {
  c.hasSelection = SelectionOf(c).duration != 0;
  if (!c.playback.everyFrame) c.playback.rate = GetMovieRate(c.movie);
  c.time.idleTime = c.Now();
  UpdateActiveSegment(c);
  UpdatePlayState(c);
}

// RemovePalette has to run before the palette's record is cleared, and the movie is null before
// UpdatePlayState looks at the controller. UnregisterClientProcess comes last and gives back the
// use that AttachMovie registered.
void DetachMovie(Controller& c) {
  c.undo = {};
  c.playback.loopCallback.Reset();
  RemovePalette(c);
  c.palette = {};
  c.chapters = {};
  c.movieRegion.Reset();
  c.movie = nullptr;
  c.has.sound = false;
  c.eventModifiers = 0;
  if (!c.closing) UpdatePlayState(c);
  UnregisterClientProcess();
}

}  // namespace

Error AttachMovie(Controller& c, Movie movie, Port port, Point where) {
  // The new use comes first: giving up the last one would dispose of the new movie.
  if (movie) RegisterClientProcess();
  // Swapping movies registers one use and gives one back, so one remains throughout. A null movie
  // registers nothing and only detaches.
  if (c.movie) DetachMovie(c);
  if (!movie) return Error::kNone;

  SetMovieDestination(movie, port, nullptr);
  c.movie = movie;
  const Rect box = c.MovieBox();
  // Moves the box to `where` and keeps its size: with the box's corner at (10, 20) and `where` at
  // (100, 50), it shifts by 90 across and 30 down.
  c.movieFrame = Offset(box, where.h - box.left, where.v - box.top);
  SetMovieBox(movie, &c.movieFrame);
  c.movieRegion.Reset(GetMovieSegmentBoundsRegion(movie, 0, GetMovieDuration(movie)));
  c.bar.defaultWidth = kDefaultBarWidth;
  ReadTimeline(c);
  movie_controller::PositionController(c.target, nullptr, nullptr, kNewControllerTopLeft);

  ReadMoviePort(c);
  if (c.attached) movie_controller::SetPort(c.target, c.moviePort);
  SetUpLooping(c);
  movie_controller::MovieChanged(c.target, movie);
  return Error::kNone;
}

Error MovieChanged(Controller& c, Movie movie) {
  const bool widthChanged = std::exchange(c.bar.defaultWidthChanged, false);
  // A null movie stands for the current one. News of some other movie is ignored, without an
  // error.
  if (!c.movie || (movie && movie != c.movie)) return Error::kNone;
  const bool boxChanged = std::exchange(c.lastMovieBox, c.MovieBox()) != c.MovieBox();
  // Taken before anything moves, as FollowGeometry compares it with what is covered afterwards.
  const OwnedRegion coveredBefore(movie_controller::GetWindowRegion(c.target, c.moviePort));

  // An edit may have deleted the tracks that were in use, so these come before anything is drawn.
  c.palette.track = nullptr;
  c.palette.trackSearched = false;
  ReadMoviePort(c);
  InstallDragHandlers(c);
  ScanChapters(c);

  ReadTimeline(c);
  ReadTraits(c);
  ReadLoadingState(c);
  c.playback.preferredRate = GetMoviePreferredRate(c.movie);
  // Makes the next MoveThumb redraw the whole slider, unless ComposeBar has drawn it by then.
  c.bar.sliderIsCurrent = false;

  const bool regionChanged = FollowGeometry(c, coveredBefore, boxChanged || widthChanged);
  InvalidateBar(c);
  LayOutParts(c);
  if (regionChanged || widthChanged) PerformAction(c, Action::kLayoutChanged);
  // PerformAction can end with the movie detached, and what follows needs one.
  if (!c.movie) return Error::kNone;

  FollowPlayback(c);
  ComposeBar(c);
  InstallMoviePalette(c);
  return Error::kNone;
}

void UpdateMovieClip(Controller& c) {
  if (!c.movie) return;
  const OwnedRegion clip = CopyOfClip(c.movieClip.Get());
  if (!clip) return;
  LimitTo(clip, c.clip);
  // The badge is cut out of what the movie may draw in, or the movie's frames would paint over it.
  if (const OwnedRegion badge = c.badge.shown ? BadgeRegion(c) : OwnedRegion()) {
    SubtractRegions(clip.Get(), badge.Get(), clip.Get());
  }
  SetMovieDisplayClipRegion(c.movie, clip.Get());
  // This region takes no account of the badge's hole: it is the whole movie within the two clips.
  c.movieRegion = WholeMovieRegion(c);
}

}  // namespace hvml::controller
