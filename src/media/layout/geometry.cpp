/*
 * Changes the matrices, sizes, boxes and clips of movies and tracks, and marks as stale what a
 * layout derived from them. The setters mostly clear validity flags and leave it to the next
 * UpdateMovieLayout to fill the regions and boxes again. SetMovieBox goes further: it tries
 * matrices and lays the movie out in between to see what box they give. Counting a change is kept
 * apart from invalidating, so that such trials can pass uncounted.
 */
#include "media/layout/geometry.h"

#include "hvml/media_handlers.h"
#include "media/errors.h"
#include "media/layer/utilities.h"
#include "media/layout/alternates.h"
#include "media/layout/drawing_order.h"
#include "media/layout/layout.h"
#include "media/layout/region_queries.h"
#include "media/layout/region_values.h"
#include "support/matrix.h"

namespace hvml::media {
namespace {

Fixed& HorizontalScale(TransformMatrix3x3& matrix) { return matrix.m[0][0]; }
Fixed& VerticalScale(TransformMatrix3x3& matrix) { return matrix.m[1][1]; }

/// The identity, mirrored as `matrix` is.
TransformMatrix3x3 MirroringOf(TransformMatrix3x3 matrix) {
  // Only the signs survive: scales of -2.5 and 0.5 become -1 and 1, and any translation is
  // dropped.
  TransformMatrix3x3 mirroring = kIdentityMatrix;
  if (HorizontalScale(matrix) < 0) HorizontalScale(mirroring) = -kFixedOne;
  if (VerticalScale(matrix) < 0) VerticalScale(mirroring) = -kFixedOne;
  return mirroring;
}

// With nothing to divide by, the factor is one, and Fitted deals with the empty side itself.
Fixed ScaleFactor(int wanted, int present) { return present == 0 ? kFixedOne : math::DivideFixed(wanted, present); }

/// `matrix`, followed by what takes the box that it gives onto the wanted one.
TransformMatrix3x3 Fitted(TransformMatrix3x3 matrix, const Rect& box, const Rect& wanted) {
  // Scaling about the box's own corner keeps that corner in place, so the translation is just the
  // distance between the two corners. A box from 10 to 110 that is wanted at 30 to 230 is doubled
  // to 10 to 210, then moved by 20.
  math::ComposeScaling(matrix, ScaleFactor(wanted.Width(), box.Width()), ScaleFactor(wanted.Height(), box.Height()),
                       math::LongToFixed(box.left), math::LongToFixed(box.top));
  math::ComposeTranslation(matrix, math::LongToFixed(wanted.left - box.left), math::LongToFixed(wanted.top - box.top));
  if (box.Width() == 0) HorizontalScale(matrix) = 0;
  if (box.Height() == 0) VerticalScale(matrix) = 0;
  return matrix;
}

TransformMatrix3x3 WithoutZeroScale(TransformMatrix3x3 matrix) {
  if (HorizontalScale(matrix) == 0) HorizontalScale(matrix) = kFixedOne;
  if (VerticalScale(matrix) == 0) VerticalScale(matrix) = kFixedOne;
  return matrix;
}

void TryMatrix(Movie movie, const TransformMatrix3x3& matrix) {
  SetMovieMatrixWithFlags(movie, &matrix, kMatrixChangeUncounted);
}

// A false regionsValid has the next stored pass rebuild displayBoundsRegion, and a false
// matrixValid has RefreshTrackMatrices compose the matrices again.
void InvalidateTrack(TrackRecord& track) {
  track.regionsValid = false;
  track.matrixValid = false;
  track.matrixChanged = true;
}

}  // namespace

void InvalidateMovieLayout(Movie movie) {
  MovieRecord& record = **movie;
  record.InvalidateBox();
  // The place that the movie leaves is the host's to repair.
  record.invalidRegion.Reset();
  // With this gone, FinishMovieLayout finds no previous place to put into invalidRegion.
  record.displayBoundsRegion.Reset();
  for (const Track track : record.tracks) InvalidateTrack(**track);
}

void InvalidateTrackLayout(Track track) {
  InvalidateTrack(**track);
  MovieOf(track).InvalidateBox();
}

// A null matrix stands for the identity. With kMatrixChangedInPlace the caller has already written
// the header, so `matrix` is not read and there is nothing to compare.
void SetMovieMatrixWithFlags(Movie movie, const TransformMatrix3x3* matrix, uint32_t flags) {
  if (!(flags & kMatrixChangedInPlace)) {
    if ((*movie)->header.matrix == math::OrIdentity(matrix)) return;
    (*movie)->header.matrix = math::OrIdentity(matrix);
  }
  InvalidateMovieLayout(movie);
  if (!(flags & kMatrixChangeUncounted)) CountMovieChange(movie);
}

void SetTrackMatrix(Track track, const TransformMatrix3x3* matrix) {
  if ((*track)->header.matrix == math::OrIdentity(matrix)) return;
  SetTrackMatrixQuiet(track, matrix);
  CountTrackChange(track);
}

void SetTrackMatrixQuiet(Track track, const TransformMatrix3x3* matrix) {
  (*track)->header.matrix = math::OrIdentity(matrix);
  InvalidateTrackLayout(track);
}

Error SetTrackDimensions(Track track, Fixed width, Fixed height) {
  TrackHeader& header = (*track)->header;
  if (header.width == width && header.height == height) return Error::kNone;
  header.width = width;
  header.height = height;
  (*track)->regionsValid = false;
  MovieOf(track).InvalidateBox();

  // A handler's failure is returned, but the new size stays and the change is counted.
  const Error outcome = TellHandler(track, media_handler::SetDimensions, width, height);
  CountTrackChange(track);
  return outcome;
}

Rect MovieBoxOf(Movie movie) {
  if (!(*movie)->boxValid) {
    (*movie)->needsRedraw = true;
    // Without needsRedraw the update could return early, as no change need have been crossed, and
    // the box would stay stale.
    UpdateMovieLayout(movie, kNow);
  }
  return (*movie)->movieBox;
}

Error SetMovieBox(Movie movie, const Rect* box) {
  if (!box) return Error::kInvalidRect;
  // A reference, so it follows each matrix tried below, while `original` keeps the first one.
  const TransformMatrix3x3& matrix = (*movie)->header.matrix;
  const TransformMatrix3x3 original = matrix;

  // Starting from the natural size keeps rounding errors from adding up.
  if (math::MatrixKindOf(matrix) <= MatrixKind::kScaleTranslate) TryMatrix(movie, MirroringOf(matrix));
  const Rect present = MovieBoxOf(movie);
  TryMatrix(movie, Fitted(matrix, present, *box));

  // A movie with nothing to see must not squash the tracks that it gets later.
  UpdateMovieLayout(movie, kNow);
  if (IsEmpty((*movie)->boundsRegion)) TryMatrix(movie, WithoutZeroScale(matrix));

  if (matrix != original) CountMovieChange(movie);
  ReconsiderAlternates(movie);
  return Error::kNone;
}

void GetMovieSecondBox(Movie movie, Rect* box) {
  UpdateMovieLayout(movie, kNow);
  Deliver(box, (*movie)->secondBox);
}

Error GetPosterBox(Movie movie, Rect* box) {
  if (!box) return Error::kInvalidRect;
  if ((*movie)->posterBoxSet) {
    *box = (*movie)->posterBox;
    return Error::kNone;
  }
  const UsageScope poster(movie, kTrackInPoster);
  // The poster time may lie outside the active segment, where TrackIsActiveAt could find no track
  // active.
  const auto wholeMovie = SetSegmentAside(**movie);
  const OwnedRegion shown(GetMovieSegmentBoundsRegion(movie, (*movie)->header.posterTime, 0));
  *box = BoundsOf(shown);
  return shown ? Error::kNone : Error::kOutOfMemory;
}

Error SetPosterBox(Movie movie, const Rect* box) {
  if (!box) return Error::kInvalidRect;
  (*movie)->posterBox = *box;
  (*movie)->posterBoxSet = true;
  return Error::kNone;
}

void SetMovieClipRegion(Movie movie, RegionHandle clip) {
  MovieRecord& record = **movie;
  if (RegionsEqualOrBothAbsent(record.clipRegion.Get(), clip)) return;
  record.clipRegion.Reset(CopyRegionToNew(clip));
  record.InvalidateBox();
  // The clip bounds each track's displayBoundsRegion but is no part of its matrices, which stay
  // valid.
  for (const Track track : record.tracks) (*track)->regionsValid = false;
  CountMovieChange(movie);
}

// Neither the movie box nor a track's displayBoundsRegion is cut to this clip, so their validity
// flags are left alone.
void SetMovieDisplayClipRegion(Movie movie, RegionHandle clip) {
  MovieRecord& record = **movie;
  if (RegionsEqualOrBothAbsent(record.displayClipRegion.Get(), clip)) return;
  record.displayClipRegion.Reset(CopyRegionToNew(clip));
  // What lies outside the new clip is no longer the movie's to erase.
  Clip(record.invalidRegion, record.displayClipRegion);
  Clip(record.displayBoundsRegion, record.displayClipRegion);
  record.needsRedraw = true;
}

// The flags tell how baseAddress is to be read: as the address of a locked block, whose handle
// must be found first, or as the handle itself. With neither flag only the pixel map is freed. It
// goes last, since `map` refers into it.
void DisposeMatte(PixelMapHandle matte) {
  if (!matte) return;
  const PixelMapRecord& map = **matte;
  if (map.version & kPixelsLocked) {
    ReleaseHandle(FindHandleForBlock(map.baseAddress));
  } else if (map.version & kPixelsInHandle) {
    ReleaseHandle(reinterpret_cast<uint8_t**>(map.baseAddress));
  }
  FreePixelMapHandle(matte);
}

}  // namespace hvml::media
