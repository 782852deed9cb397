/*
 * Answers where a movie and its tracks are, as regions, a matrix or a hit test. Some queries bring
 * the layout up to date and give a copy of what it stored, while others work out a shape afresh
 * and store no regions. The regions pass through HandOver, which records an error and gives null
 * when one could not be made.
 */
#include "media/layout/region_queries.h"

#include "media/errors.h"
#include "media/layout/layout.h"
#include "media/layout/region_values.h"
#include "media/layout/regions.h"
#include "media/playback/control.h"

namespace hvml::media {
namespace {

bool IsActive(Track track, TimeValue time, TimeValue duration) {
  return TrackIsActiveAt(track, MovieOf(track).usage | kTrackEnabled, time, duration);
}

Result<OwnedRegion> CurrentShape(Track track) {
  const TimeValue now = GetMovieTime((*track)->movie, nullptr);
  // The shape is in the track's own space, with no matrix applied, and is empty while the track is
  // inactive.
  return IsActive(track, now, 0) ? ShapeOfTrack(track, now, TrackShapes::kByHandler) : EmptyRegion();
}

/// `region` is a field of the movie or of one of its tracks, and is read once the layout is up to date.
bool ShowsAt(Movie movie, const OwnedRegion& region, Point point) {
  // The clip is tested separately because a track's displayRegion is not cut to it. Testing it
  // first also spares a layout for points outside.
  const OwnedRegion& clip = (*movie)->displayClipRegion;
  if (clip && !IsPointInRegion(point, clip.Get())) return false;
  UpdateMovieLayout(movie, kNow);
  return region && IsPointInRegion(point, region.Get());
}

}  // namespace

RegionHandle GetMovieBoundsRegion(Movie movie) {
  UpdateMovieLayout(movie, kNow);
  return HandOver(CopyOf((*movie)->boundsRegion));
}

RegionHandle GetMovieDisplayBoundsRegion(Movie movie) {
  UpdateMovieLayout(movie, kNow);
  return HandOver(CopyOf((*movie)->displayBoundsRegion));
}

RegionHandle GetMovieSegmentBoundsRegion(Movie movie, TimeValue time, TimeValue duration) {
  // Without storing, the pass leaves the regions and boxes of the current layout as they are.
  return ComputeMovieRegions(movie, (*movie)->usage, time, duration, false, TrackShapes::kByHandler);
}

RegionHandle GetTrackCurrentRegion(Track track) { return HandOver(CurrentShape(track)); }

RegionHandle GetTrackBoundsInMovie(Track track) {
  Result<OwnedRegion> shape = CurrentShape(track);
  // Only the track's matrix is applied, so the result is in the movie's space, not in display
  // space.
  if (shape) Transform(*shape, (*track)->header.matrix);
  return HandOver(std::move(shape));
}

RegionHandle GetTrackDisplayRegion(Track track) {
  UpdateMovieLayout((*track)->movie, kNow);
  return HandOver(CopyOf((*track)->displayRegion));
}

RegionHandle GetTrackDisplayRegionClipped(Track track) {
  UpdateMovieLayout((*track)->movie, kNow);
  return HandOver(Clipped((*track)->displayRegion, MovieOf(track).displayClipRegion));
}

RegionHandle GetTrackSegmentBoundsRegion(Track track, TimeValue time, TimeValue duration) {
  UpdateMovieLayout((*track)->movie, kNow);
  // The time and duration only decide whether there is an answer; the region itself is the one
  // stored with the current layout.
  return HandOver(IsActive(track, time, duration) ? CopyOf((*track)->displayBoundsRegion) : EmptyRegion());
}

Error GetTrackDisplayMatrix(Track track, TransformMatrix3x3* matrix) {
  if (!matrix) return Error::kBadParameter;
  UpdateMovieLayout((*track)->movie, kNow);
  // The layout passes over tracks that are not drawn.
  if (!(*track)->matrixValid) RefreshTrackMatrices(track);
  *matrix = (*track)->displayMatrix;
  return Error::kNone;
}

bool PointInMovie(Movie movie, Point point) { return ShowsAt(movie, (*movie)->displayBoundsRegion, point); }
bool PointInTrack(Track track, Point point) { return ShowsAt((*track)->movie, (*track)->displayRegion, point); }

}  // namespace hvml::media
