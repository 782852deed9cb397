/*
 * Computes the regions of a movie and its tracks from their frames, clips and matrices.
 * ComputeMovieRegions runs one RegionPass, which first finds the movie's bounds and then places
 * the tracks from front to back, taking away what opaque ones have covered. When asked to store,
 * the pass also fills in the fields of the tracks and the movie. It relies on drawsDirectly and
 * opaqueHint, which the layout's survey sets beforehand.
 */
#include "media/layout/regions.h"

#include "hvml/media_handlers.h"
#include "media/edits/track_edits.h"
#include "media/layout/drawing_order.h"
#include "media/layout/layout.h"
#include "media/layout/region_values.h"
#include "media/records/movies.h"
#include "support/geometry.h"
#include "support/matrix.h"

namespace hvml::media {
namespace {

bool TakesRoom(const TrackRecord& track) { return track.IsVisual() && !track.drawFirst; }

Rect Mapped(Rect rect, const TransformMatrix3x3& matrix) {
  math::MapIntRect(matrix, rect);
  return rect;
}

/// Where the movie's own origin lies in display space, as a rectangle without area.
Rect OriginOf(const MovieRecord& movie) {
  const Point origin = math::Rounded(FixedPoint{movie.header.matrix.m[2][0], movie.header.matrix.m[2][1]});
  return {origin.v, origin.h, origin.v, origin.h};
}

/// What is asked of one pass over the tracks.
struct Question {
  uint16_t usage;
  TimeValue time;
  TimeValue duration;
  TrackShapes shapes;
  bool store;
};

/// Goes through a movie's tracks from the front to the back, giving each what those before it have left.
class RegionPass {
 public:
  RegionPass(MovieRecord& movie, const Question& question) : movie_(movie), question_(question) {}

  /// All that shows.
  Result<OwnedRegion> Run() {
    shown_ = TRY(EmptyRegion());
    covered_ = TRY(EmptyRegion());
    // The bounds come first because MapIntoDisplay clips to them. An error anywhere ends the pass
    // before StoreMovie, so the movie's own fields are left as they were, though tracks already
    // placed have been updated.
    TRY(FindBounds());
    for (const Track track : FrontToBack(movie_)) TRY(Place(track));
    if (question_.store) StoreMovie();
    return std::move(shown_);
  }

 private:
  Error FindBounds() {
    bounds_ = TRY(EmptyRegion());
    for (const Track track : FrontToBack(movie_)) {
      if (!(*track)->PlaysIn(question_.usage)) continue;
      // Whether the track is active at this time is not asked, so the bounds take in tracks that
      // are not showing.
      OwnedRegion shape = TRY(ShapeOfTrack(track, question_.time, TrackShapes::kPlain));
      Transform(shape, (*track)->header.matrix);
      Add(bounds_, shape);
    }
    displayBounds_ = TRY(Clipped(bounds_, movie_.clipRegion));
    // Read before the transform, while the region is still in the movie's space, as secondBox_ is.
    clippedBounds_ = BoundsOf(displayBounds_);
    Transform(displayBounds_, movie_.header.matrix);
    return Error::kNone;
  }

  Error Place(Track track) {
    TrackRecord& record = **track;
    RefreshTrackMatrices(track);
    if (question_.store) {
      record.displayRegion.Reset();
      if (!record.regionsValid) record.displayBoundsRegion.Reset();
    }
    if (!TakesRoom(record)) return Error::kNone;

    OwnedRegion region = TRY(ShapeOfTrack(track, question_.time, question_.shapes));
    if (question_.store) {
      if (!record.regionsValid) TRY(StoreDisplayBounds(track));
      // This comes before activity is tested, so the boxes also take in tracks that show nothing
      // at this time.
      if (!IsEmpty(region)) ExtendBoxes(record, BoundsOf(region));
    }
    TRY(KeepVisiblePart(track, region));
    return question_.store ? StoreVisiblePart(record, std::move(region)) : Error::kNone;
  }

  void MapIntoDisplay(const TrackRecord& track, OwnedRegion& region) const {
    Transform(region, question_.shapes == TrackShapes::kByHandler ? track.displayMatrix : track.combinedMatrix);
    Clip(region, displayBounds_);
  }

  Error KeepVisiblePart(Track track, OwnedRegion& region) {
    const TrackRecord& record = **track;
    if (!TrackIsActiveAt(track, question_.usage | kTrackEnabled, question_.time, question_.duration)) {
      MakeRegionEmpty(region.Get());
      return Error::kNone;
    }
    MapIntoDisplay(record, region);
    // If an opaque track in front covers 0 to 100, one behind it that spans 50 to 150 keeps 100 to
    // 150.
    Remove(region, covered_);
    Add(shown_, region);

    // A track with opaqueHint draws directly, yet does not hide what lies behind it.
    if (record.drawsDirectly && !record.opaqueHint) Add(covered_, region);
    // The first see-through track that shows something creates both regions. Until then their
    // absence tells IsComposed that nothing is composed.
    if (!record.drawsDirectly && !IsEmpty(region) && !composition_) {
      composition_ = TRY(EmptyRegion());
      seeThrough_ = TRY(EmptyRegion());
    }
    return Error::kNone;
  }

  Error StoreDisplayBounds(Track track) const {
    OwnedRegion bounds = TRY(ShapeOfTrack(track, question_.time, TrackShapes::kPlain));
    MapIntoDisplay(**track, bounds);
    (*track)->displayBoundsRegion = std::move(bounds);
    (*track)->regionsValid = true;
    return Error::kNone;
  }

  void ExtendBoxes(const TrackRecord& track, const Rect& shapeBounds) {
    // The first box is in display space. The second leaves out the movie's matrix and so is in the
    // movie's space.
    box_ = Enclosing(box_, Mapped(shapeBounds, track.combinedMatrix));
    secondBox_ = Enclosing(secondBox_, Mapped(shapeBounds, track.header.matrix));
  }

  /// A track is composed if it is not opaque, or shows through one that is not.
  Result<bool> IsComposed(const TrackRecord& track, const OwnedRegion& visible) const {
    if (!composition_) return false;
    // As tracks are placed from the front, seeThrough_ holds only those before this one. An opaque
    // track behind a see-through one is therefore composed, while one in front of it is not.
    return !track.drawsDirectly || !IsEmpty(TRY(Clipped(visible, seeThrough_)));
  }

  Error StoreVisiblePart(TrackRecord& track, OwnedRegion visible) {
    const bool composed = TRY(IsComposed(track, visible));
    if (composed) {
      Add(composition_, visible);
    } else {
      Remove(composition_, visible);
    }
    if (!track.drawsDirectly) Add(seeThrough_, visible);

    track.displayRegion = std::move(visible);
    // The old value equals `composed` just when the choice has changed. A track that drew to the
    // port and is now composed gives true on both sides, so it is marked for retargeting.
    if (std::exchange(track.drawsToPort, !composed) == composed) {
      track.needsRetarget = true;
      movie_.retargetPending = true;
    }
    return Error::kNone;
  }

  void StoreMovie() {
    movie_.boundsRegion = std::move(bounds_);
    movie_.compositionRegion = std::move(composition_);
    // The box is worked out only after an invalidation, so it holds still while tracks come and
    // go.
    if (std::exchange(movie_.boxValid, true)) return;

    // A movie that shows nothing still has a place, to which a controller can be attached.
    const Rect box = Intersection(box_, BoundsOf(displayBounds_));
    movie_.movieBox = box.IsEmpty() ? OriginOf(movie_) : box;
    movie_.secondBox = Intersection(secondBox_, clippedBounds_);
  }

  MovieRecord& movie_;
  const Question question_;

  OwnedRegion bounds_;         ///< All tracks, in the movie's space.
  Rect clippedBounds_ = {};    ///< Round what the movie's clip leaves of them.
  OwnedRegion displayBounds_;  ///< What it leaves of them, in display space.
  Rect box_ = OriginOf(movie_);
  // Members are initialised in the order of their declaration, so movie_ has to stay before box_,
  // and box_ before this.
  Rect secondBox_ = box_;

  // Of the tracks that have been placed.
  OwnedRegion shown_;
  OwnedRegion covered_;      ///< By opaque ones.
  OwnedRegion seeThrough_;   ///< What the others show. Absent, like the next, until one of them shows something.
  OwnedRegion composition_;  ///< What the composed ones show.
};

}  // namespace

Result<OwnedRegion> ShapeOfTrack(Track track, TimeValue time, TrackShapes shapes) {
  const TrackRecord& record = **track;
  if (!TakesRoom(record)) return EmptyRegion();

  const Rect frame = math::Rounded(FixedRect{0, 0, record.header.width, record.header.height});
  OwnedRegion shape = TRY(RegionOf(frame));
  if (shapes == TrackShapes::kByHandler && !MovieOf(track).preparing) {
    const TimeValue mediaTime = TrackTimeToMediaTime(time, track);
    // The handler gets a region preset to the frame, so one that does nothing leaves the track its
    // full frame. So does a time for which the track has no media.
    if (mediaTime != kNoTime) TellHandler(track, media_handler::GetSourceRegion, shape.Get(), mediaTime);
    // A region whose bounds still equal the frame cannot reach beyond it, which spares the
    // clipping.
    if (BoundsOf(shape) != frame) Clip(shape, TRY(RegionOf(frame)));
  }
  Clip(shape, record.clipRegion);
  return shape;
}

void RefreshTrackMatrices(Track track) {
  TrackRecord& record = **track;
  int32_t id = 0;
  TransformMatrix3x3 extra = kIdentityMatrix;
  // The handler is asked on each call, even while the matrices are valid, because a new id is what
  // shows that its transformation has changed.
  const bool hasExtra = !Failed(AskHandler(track, media_handler::GetTransformation, &id, &extra));
  if (std::exchange(record.transformationId, id) != id) {
    record.matrixValid = false;
    record.matrixChanged = true;
  }
  if (std::exchange(record.matrixValid, true)) return;

  record.combinedMatrix = record.header.matrix;
  math::ComposeMatrices(MovieOf(track).header.matrix, record.combinedMatrix);
  // A point of the picture goes through the handler's transformation first, if there is one, then
  // the track's matrix, then the movie's. combinedMatrix holds the last two alone.
  record.displayMatrix = hasExtra ? extra : record.combinedMatrix;
  if (hasExtra) math::ComposeMatrices(record.combinedMatrix, record.displayMatrix);
}

RegionHandle TrackRegionAtTime(Track track, TimeValue time, Rect* bounds, TrackShapes shapes) {
  const RegionHandle shape = HandOver(ShapeOfTrack(track, time, shapes));
  Deliver(bounds, shape ? (*shape)->bounds : Rect{});
  return shape;
}

RegionHandle ComputeMovieRegions(Movie movie, uint16_t usage, TimeValue time, TimeValue duration, bool store,
                                 TrackShapes shapes) {
  RefreshChangedTrackList(movie);
  return HandOver(RegionPass(**movie, {usage, time, duration, shapes, store}).Run());
}

RegionHandle ComputeSegmentRegion(Movie movie, uint16_t usage, TimeValue time, TimeValue duration, bool store,
                                  TrackShapes shapes) {
  const RegionHandle region = ComputeMovieRegions(movie, usage, time, duration, store, shapes);
  // With `store` the movie owns the region, and the handle returned is that same one, not to be
  // disposed of by the caller. Without it, the caller owns the result.
  if (store) (*movie)->segmentRegion.Reset(region);
  return region;
}

RegionHandle HandOver(Result<OwnedRegion> region) {
  SetMediaError(region.error());
  return region ? region->Take() : nullptr;
}

}  // namespace hvml::media
