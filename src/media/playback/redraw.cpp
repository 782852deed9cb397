#include "media/playback/redraw.h"

#include "hvml/bit_transfer.h"
#include "hvml/media_handlers.h"
#include "imaging/gdi/host_blit.h"
#include "media/layout/drawing_order.h"
#include "media/layout/layout.h"
#include "media/layout/offscreen.h"
#include "media/layout/region_values.h"
#include "media/playback/background.h"
#include "media/playback/control.h"
#include "media/playback/invalidation.h"
#include "media/playback/kept_pixels.h"
#include "media/records/movies.h"
#include "media/time/time_bases.h"
#include "support/checked.h"
#include "support/geometry.h"

namespace hvml::media {
namespace {

/// Makes a world current, in the colours with which a transfer copies pixels unchanged.
class [[nodiscard]] PlainWorldScope : Pinned {
 public:
  explicit PlainWorldScope(DrawingTarget target) : world_(target.world, target.device) {}

 private:
  WorldScope world_;
  ColorScope colors_{kBlackRgb, kWhiteRgb};
};

/// The moment for which every track of one turn is served.
class ServiceTime {
 public:
  ServiceTime(const MovieRecord& movie, uint32_t flags) : flags_(flags) {
    ReadTimeBaseTime(movie.timeBase, 0, &baseTime_);
    RescaleTimeValue(&baseTime_, movie.header.timeScale);
    time_ = std::min(Saturate<TimeValue>(baseTime_.value), movie.header.duration);
    if (time_ >= (movie.HasActiveSegment() ? movie.activeSegmentEnd : movie.header.duration)) flags_ |= kServiceAtEnd;
  }

  TimeValue time() const { return time_; }

  /// The handler's ServiceAnswers. A track that fails keeps that as its status and the media error tells of it, but
  /// it holds up no other; `failed` learns of it.
  uint32_t Serve(Track track, uint32_t moreFlags = 0, bool* failed = nullptr) const {
    uint32_t answers = 0;
    const Error error =
        TellHandler(track, media_handler::ServiceAtTime, flags_ | moreFlags, &answers, time_, &baseTime_);
    SetMediaError(error);
    if (failed && Failed(error)) *failed = true;
    return answers;
  }

 private:
  uint32_t flags_;
  TimeRecord baseTime_ = {};
  TimeValue time_ = 0;
};

/// The bounds of what the track's next service changes.
Rect ChangingArea(Track track, uint32_t answers) {
  const Rect whole = BoundsOf((*track)->displayRegion);
  if (!(answers & kServiceHasChangedRegion)) return whole;
  const Result<OwnedRegion> changed = EmptyRegion();
  if (!changed || Failed(AskHandler(track, media_handler::GetInvalidRegion, changed->Get()))) return whole;
  return BoundsOf(*changed);
}

class Turn {
 public:
  Turn(Movie movie, uint32_t flags) : movie_(movie), record_(**movie), service_(record_, flags) {}

  bool Run() {
    ServeFeedingTracks();
    const bool newLayout = RefreshLayout();

    if (record_.composing) dirty_ = record_.composeAll || newLayout ? CompositionArea(record_) : FindDirtyArea();
    record_.composeAll = false;
    const OffscreenWorld offscreen = dirty_ ? record_.offscreenWorld.Get() : nullptr;
    if (offscreen) LockWorldPixels(offscreen->pixelMap);
    std::optional<KeptPixels> kept;
    if (offscreen) {
      kept.emplace(offscreen, record_.offscreenDevice, *dirty_);
      SetMediaError(ClearOffscreen());
    } else if (dirty_ && record_.port) {
      kept.emplace(record_.port, record_.device, *dirty_);
      SetMediaError(ClearInPort());
    }

    DrawTracks(newLayout);

    // A handler may have had the layout, and the world with it, made anew.
    const bool offscreenStays = offscreen && offscreen == record_.offscreenWorld.Get();
    if (composedFailed_ && kept && (offscreenStays || !offscreen)) {
      kept->PutBack(offscreen ? nullptr : CompositionMask());
    } else if (offscreenStays && drewComposed_) {
      ShowOffscreen();
    }
    if (offscreenStays) UnlockWorldPixels(offscreen->pixelMap);
    return drew_;
  }

 private:
  DrawingTarget Port() const { return {record_.port, record_.device}; }

  /// Those that follow the draw-first tracks.
  auto DrawnTracks() const {
    Track first = record_.firstDrawn;
    while (first && (*first)->drawFirst) first = (*first)->nextDrawn;
    return DrawnFrom(first);
  }

  /// They come before the layout because what they feed to other tracks may change it.
  void ServeFeedingTracks() const {
    for (const Track track : BackToFront(record_)) {
      if (!(*track)->drawFirst) break;
      service_.Serve(track);
    }
  }

  /// Whether the layout is another than at the last turn.
  bool RefreshLayout() const {
    UpdateMovieLayout(movie_, service_.time());
    const bool fresh = record_.layoutFresh;
    if (fresh) RedrawInvalidRegion(movie_);
    if (std::exchange(record_.retargetPending, false)) {
      for (const Track track : record_.tracks) RetargetIfNeeded(track);
    }
    return fresh;
  }

  /// Round the composed tracks that are about to draw, and those in front that meet them; none if nothing changes.
  std::optional<Rect> FindDirtyArea() const {
    std::optional<Rect> dirty;
    for (const Track track : DrawnTracks()) {
      if (!(*track)->IsVisual() || (*track)->drawsToPort) continue;
      const uint32_t answers = service_.Serve(track, kServiceQueryOnly | kServiceOffscreen);
      if (!(answers & kServiceWouldDraw) && !dirty) continue;
      const Rect area = ChangingArea(track, answers);
      if (!(answers & kServiceWouldDraw) && !Overlap(area, *dirty)) continue;

      // A track draws whole, and only an offscreen world can hide what it draws over its last picture.
      if (!(*track)->regionsValid || !record_.offscreenWorld) return CompositionArea(record_);
      if (!dirty || dirty->IsEmpty()) {
        dirty = area;
      } else if (!area.IsEmpty()) {
        dirty = Enclosing(*dirty, area);
      }
    }
    return dirty;
  }

  Error ClearOffscreen() const {
    const OwnedRegion dirty = TRY(RegionOf(*dirty_));
    const WorldScope world(record_.offscreenWorld.Get(), record_.offscreenDevice);
    return Uncover(movie_, record_.offscreenWorld.Get(), dirty.Get());
  }

  Error ClearInPort() const {
    if (!record_.port || !record_.displayBoundsRegion) return Error::kNone;
    // The rectangle may hold parts of tracks that are not composed, and will not draw again.
    OwnedRegion dirty = TRY(RegionOf(*dirty_));
    Clip(dirty, record_.compositionRegion);
    const WorldScope world(record_.port, record_.device);
    return UncoverWithin(dirty.Get(), movie_, record_.displayBoundsRegion.Get());
  }

  void DrawTracks(bool newLayout) {
    const PlainWorldScope world(Port());
    if (newLayout) {
      for (const Track track : DrawnTracks()) {
        if (!(*track)->IsVisual()) continue;
        if ((*track)->matrixChanged) SendTrackMatrix(track);
        SendTrackClip(track, (*track)->displayRegion);
      }
    }
    for (const Track track : DrawnTracks()) {
      if ((*track)->IsVisual() && (*track)->matrixChanged) {
        // The new matrix will have it draw, which must wait for a turn that composes.
        if (record_.composing && !dirty_) continue;
        SendTrackMatrix(track);
      }
      Draw(track);
    }
  }

  uint32_t CompositionFlags(const TrackRecord& track) const {
    if (track.drawsToPort) return 0;
    const bool spoiled = drewComposed_ || (dirty_ && Overlap(BoundsOf(track.displayRegion), *dirty_));
    return spoiled ? kServiceOffscreen | kServiceMustDraw : kServiceOffscreen;
  }

  void Draw(Track track) {
    const TrackRecord& record = **track;
    std::optional<PlainWorldScope> world;
    if (record.targetWorld && record.targetWorld != record_.port) {
      world.emplace(DrawingTarget{record.targetWorld, record.targetDevice});
    }
    const uint32_t flags = CompositionFlags(record);
    bool failed = false;
    const uint32_t answers = service_.Serve(track, flags, &failed);
    composedFailed_ |= failed && dirty_ && record.IsVisual() && !record.drawsToPort;
    if (!(answers & kServiceDrew)) return;
    drew_ = true;
    drewComposed_ |= !record.drawsToPort;

    if (!record.ownTransferRoutine) return;
    const PlainWorldScope transferWorld(MovieTargetFor(track));
    record.ownTransferRoutine(track, record.ownTransferRefCon);
  }

  RegionHandle CompositionMask() const {
    return (record_.compositionRegion ? record_.compositionRegion : record_.displayBoundsRegion).Get();
  }

  void ShowOffscreen() const {
    const PlainWorldScope world(Port());
    TransferPixelsBetweenMaps(PortBits(record_.offscreenWorld.Get()), PortBits(record_.port), &*dirty_, &*dirty_,
                              kModeCopy | kModeDitherFlag, CompositionMask());
  }

  const Movie movie_;
  MovieRecord& record_;
  const ServiceTime service_;
  std::optional<Rect> dirty_;  ///< What is composed anew in this turn.
  bool drew_ = false;
  bool drewComposed_ = false;
  bool composedFailed_ = false;  ///< A composed track could not draw in the area erased for it.
};

/// What is drawn straight on the screen may not last in the window otherwise: a drawing of the whole movie, and the
/// frame that stays once the movie's time stands (it is stopped, the base that it follows is, or it has played to its
/// end), whether this turn drew it or one while it played. Playing frames are not kept, since the next covers each.
void KeepInWindow(Movie movie, bool drew) {
  MovieRecord& record = **movie;
  bool keep = drew && std::exchange(record.keepNextDrawing, false);
  if (GetTimeBaseEffectiveRate(record.timeBase) == 0 || IsMovieDone(movie)) {
    keep |= drew || record.windowCopyBehind;
  } else if (drew) {
    record.windowCopyBehind = !keep;
  }
  if (!keep) return;
  record.windowCopyBehind = false;
  imaging::CopyScreenIntoWindow(AsPort(record.port), record.displayBoundsRegion.Get());
}

}  // namespace

bool ServeMovie(Movie movie, uint32_t flags) {
  MovieRecord& record = **movie;
  RefreshChangedTrackList(movie);
  const bool drew = Turn(movie, flags).Run();
  KeepInWindow(movie, drew);

  if (record.drawCompleteRoutine && (drew || (record.drawCompleteFlags & kDrawingCompleteAlways))) {
    const WorldScope world(record.port, record.device);
    record.drawCompleteRoutine(movie, record.drawCompleteRefCon);
  }
  return drew;
}

bool WouldDraw(Movie movie) {
  const MovieRecord& record = **movie;
  const WorldScope world(record.port, record.device);
  const ServiceTime query(record, kServiceQueryOnly);
  for (const Track track : BackToFront(record)) {
    if (query.Serve(track) & kServiceWouldDraw) return true;
  }
  return false;
}

void SendTrackMatrix(Track track) {
  if (HandlerOf(track) == ComponentId::kNone) return;
  const TransformMatrix3x3 matrix = (*track)->displayMatrix;
  TellHandler(track, media_handler::SetMatrix, &matrix);
  (*track)->matrixChanged = false;
}

void SendTrackClip(Track track, const OwnedRegion& visible) {
  OwnedRegion clip;
  if (visible && !(*track)->ownWorld) {
    Result<OwnedRegion> part = Clipped(visible, MovieOf(track).displayClipRegion);
    if (Failed(Report(part.error()))) return;
    clip = *std::move(part);
  }
  Flag kept = false;
  TellHandler(track, media_handler::SetClip, clip.Get(), &kept);
  if (kept) static_cast<void>(clip.Take());
}

}  // namespace hvml::media
