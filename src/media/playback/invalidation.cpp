/*
 * Marks parts of a movie's port as stale and, when the layout has changed, repairs what lies
 * around the movie. InvalidateMovieRegion draws nothing: it sets flags that the next turn uses up
 * and tells the handlers that draw straight to the port. RedrawInvalidRegion compares the old
 * bounds, held in invalidRegion, with the present ones.
 */
#include "media/playback/invalidation.h"

#include "hvml/media_handlers.h"
#include "media/errors.h"
#include "media/layout/region_values.h"
#include "media/playback/background.h"
#include "media/records/movies.h"
#include "support/geometry.h"

namespace hvml::media {
namespace {

constexpr Rect kEverywhere = {-32000, -32000, 32000, 32000};

/// A composed track needs no telling: composeAll has it drawn.
void InvalidateTrack(Track track, const OwnedRegion& area) {
  const TrackRecord& record = **track;
  if (!record.IsEnabled() || !record.drawsToPort) return;
  // Only bounding boxes are compared, so a track may be told needlessly but is not missed.
  if (record.displayRegion && !Overlap(BoundsOf(record.displayRegion), BoundsOf(area))) return;
  TellHandler(track, media_handler::InvalidateArea, area.Get());
}

Result<OwnedRegion> Difference(const OwnedRegion& region, const OwnedRegion& less) {
  OwnedRegion rest = TRY(CopyOf(region));
  Remove(rest, less);
  return rest;
}

// If the bounds move from 0..100 to 50..150 across, 0..50 is uncovered and 100..150 goes to the
// cover routine.
Error FollowNewBounds(Movie movie, const OwnedRegion& oldBounds) {
  const MovieRecord& record = **movie;
  const WorldScope world(record.port, record.device);
  const OwnedRegion left = TRY(Difference(oldBounds, record.displayBoundsRegion));
  // A failure here is only recorded, so the cover routine still runs.
  if (!IsEmpty(left)) SetMediaError(UncoverWithin(left.Get(), movie, left.Get()));

  if (!record.coverRoutine) return Error::kNone;
  const OwnedRegion taken = TRY(Difference(record.displayBoundsRegion, oldBounds));
  return IsEmpty(taken) ? Error::kNone : record.coverRoutine(movie, taken.Get(), record.coverRefCon);
}

}  // namespace

Error InvalidateMovieRegion(Movie movie, RegionHandle region) {
  MovieRecord& record = **movie;
  if (!record.port) return Error::kBadParameter;
  OwnedRegion area = TRY(region ? CopyOf(region) : RegionOf(kEverywhere));

  const bool boundsHold = !record.needsRedraw && !IsEmpty(record.displayBoundsRegion);
  // Bounds awaiting a redraw may be out of date, and clipping to them could lose part of the area.
  if (region && boundsHold) {
    Clip(area, record.displayBoundsRegion);
    if (IsEmpty(area)) return Error::kNone;
  }
  record.composeAll = true;
  record.keepNextDrawing = true;
  return VisitTracks(movie, [&](Track track) {
    InvalidateTrack(track, area);
    return Error::kNone;
  });
}

void RedrawInvalidRegion(Movie movie) {
  MovieRecord& record = **movie;
  record.layoutFresh = false;
  // Taken out even if repainting is suppressed, so that this change is not followed later.
  const OwnedRegion oldBounds = std::move(record.invalidRegion);
  if (oldBounds && record.port && !record.suppressInvalidRegion) SetMediaError(FollowNewBounds(movie, oldBounds));
}

}  // namespace hvml::media
