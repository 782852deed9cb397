/*
 * Keeps the offscreen world in which a movie composes its tracks, and tells the media handlers
 * where to draw. UpdateMovieOffscreen creates, keeps or drops the world to suit the composed area
 * and the screen, and a replaced world leads to all media being retargeted. MovieTargetFor chooses
 * between that world and the movie's port for each track. While a drawing world is set through
 * SetMovieDrawingWorld, updating and disposing do nothing.
 */
#include "media/layout/offscreen.h"

#include "hvml/codec_services.h"
#include "hvml/media_handlers.h"
#include "hvml/movie_playback.h"
#include "media/layout/destination.h"
#include "media/layout/region_values.h"
#include "media/playback/settings.h"
#include "media/records/movies.h"

namespace hvml::media {
namespace {

const PixelMapRecord& PixelsOf(DeviceHandle device) { return **(*device)->pixelMap; }

int32_t ColorSeedOf(DeviceHandle device) {
  const ColorTableHandle colors = PixelsOf(device).colorTable;
  return colors ? (*colors)->seed : 0;
}

bool IsActiveScreen(DeviceHandle device) {
  return device && (*device)->Has(kActiveDeviceBit) && (*device)->Has(kScreenDeviceBit);
}

PixelFormat FormatForComposing(const PixelMapRecord& screen) {
  const PixelFormat format =
      IsFourCharacterFormat(screen.pixelFormat) ? screen.pixelFormat : FormatOfDepth(screen.pixelSize);
  return format == PixelFormat::kRgb || format == PixelFormat::kBgr ? PixelFormat::kBgra : format;
}

/// The handlers leave the old world before it is destroyed, since they may have frames under way to it.
void ReplaceOffscreen(Movie movie, OffscreenWorld world) {
  MovieRecord& record = **movie;
  // Held until the function returns, which is after RetargetAllMedia. The new world and device are
  // set before that call because MovieTargetFor reads them.
  const auto old = std::move(record.offscreenWorld);
  record.offscreenWorld.Reset(world);
  record.offscreenDevice = world ? GetWorldDisplayDevice(world) : nullptr;
  RetargetAllMedia(movie);
}

Error ComposeOffscreen(Movie movie, DeviceHandle screen) {
  MovieRecord& record = **movie;
  const Rect area = CompositionArea(record);
  const OffscreenWorld present = record.offscreenWorld.Get();
  // A world with the same rectangle and colour seed is kept, and the handlers hear nothing.
  if (present && present->portRect == area && !OffscreenColorsDiffer(record, screen)) return Error::kNone;

  OffscreenWorld world = nullptr;
  const PixelMapRecord& pixels = PixelsOf(screen);
  const Error outcome = NewImageWorldForCodec(&world, FormatForComposing(pixels), &area, pixels.colorTable, screen, 0);
  record.offscreenColorSeed = ColorSeedOf(screen);
  // After a failure the present world goes too, and MovieTargetFor falls back to the port.
  // offscreenPlanned stays set, which has the next layout update try again.
  ReplaceOffscreen(movie, Failed(outcome) ? nullptr : world);
  return outcome;
}

}  // namespace

Error UpdateMovieOffscreen(Movie movie) {
  MovieRecord& record = **movie;
  if (record.drawingWorld) return Error::kNone;

  DeviceHandle device = nullptr;
  FindMovieDeepestDevice(movie, nullptr, &device);
  // This is set even when the tracks end up in the port, so wasComposing tells a movie that has
  // just begun to compose from one whose handlers already know their target.
  const bool wasComposing = std::exchange(record.composing, true);
  const bool hasArea = !record.movieBox.IsEmpty() && !CompositionArea(record).IsEmpty();
  if (hasArea && IsActiveScreen(device) && record.compositionMode >= 0) return ComposeOffscreen(movie, device);

  // Nobody watches other pixels being drawn, so there the tracks are composed in the port itself.
  record.offscreenPlanned = false;
  if (record.offscreenWorld || !wasComposing) ReplaceOffscreen(movie, nullptr);
  return Error::kNone;
}

void DisposeMovieOffscreen(Movie movie, bool retarget) {
  MovieRecord& record = **movie;
  if (record.drawingWorld || !record.offscreenWorld) return;
  record.composing = false;
  if (retarget) return ReplaceOffscreen(movie, nullptr);

  // Without `retarget` no handler is told here. RetargetIfNeeded does that later for each track
  // marked below.
  record.offscreenWorld.Reset();
  record.offscreenDevice = nullptr;
  record.retargetPending = true;
  for (const Track track : record.tracks) (*track)->needsRetarget = true;
}

void SetMovieDrawingWorld(Movie movie, ColorDrawingPort* world, DeviceHandle device) {
  MovieRecord& record = **movie;
  record.drawingWorld = world;
  // The offscreen world gives way to a different drawing world, and replacing it with none
  // retargets the media as well.
  if (record.offscreenWorld && record.offscreenWorld.Get() != world) {
    ReplaceOffscreen(movie, nullptr);
  } else if (record.composing) {
    RetargetAllMedia(movie);
  }
  VisitMedia(movie, [=](Media media) { return TellHandler(media, media_handler::NotifyDrawingWorld, world, device); });
}

Error SetMovieCompositionMode(Movie movie, int32_t mode) {
  if (std::exchange((*movie)->compositionMode, mode) == mode) return Error::kNone;
  CountMovieChange(movie);
  // A new mode takes effect at once only if the movie is composing; otherwise it waits until
  // composition is planned.
  return (*movie)->composing ? UpdateMovieOffscreen(movie) : Error::kNone;
}

Rect CompositionArea(const MovieRecord& movie) {
  return movie.compositionRegion ? BoundsOf(movie.compositionRegion) : movie.movieBox;
}

bool OffscreenColorsDiffer(const MovieRecord& movie, DeviceHandle device) {
  return movie.offscreenWorld && device && movie.offscreenColorSeed != ColorSeedOf(device);
}

DrawingTarget MovieTargetFor(Track track) {
  const MovieRecord& movie = MovieOf(track);
  // Tracks that the region pass left uncomposed have drawsToPort set and bypass the offscreen
  // world.
  if (movie.offscreenWorld && !(*track)->drawsToPort) return {movie.offscreenWorld.Get(), movie.offscreenDevice};
  return {movie.port, movie.device};
}

Error RetargetMediaDrawing(Media media, Movie /*its own*/) {
  TrackRecord& track = TrackOf(media);
  // A track's own world comes before the movie's choice.
  const DrawingTarget target =
      track.ownWorld ? DrawingTarget{track.ownWorld, track.ownDevice} : MovieTargetFor((*media)->track);
  track.targetWorld = target.world;
  track.targetDevice = target.device;
  track.needsRetarget = false;

  // The hint is set for any target other than the movie's port, and cleared for the port.
  SetMediaFlags(media, target.world == MovieOf(media).port ? 0 : kPlayHintOffscreen, kPlayHintOffscreen);
  return TellHandler(media, media_handler::SetDrawingTarget, target.world, target.device);
}

void RetargetAllMedia(Movie movie) {
  VisitMedia(movie, [=](Media media) { return RetargetMediaDrawing(media, movie); });
}

void RetargetIfNeeded(Track track) {
  TrackRecord& record = **track;
  // The flag is cleared even for a track without media, which has no handler to tell.
  if (std::exchange(record.needsRetarget, false) && record.media) RetargetMediaDrawing(record.media, record.movie);
}

}  // namespace hvml::media
