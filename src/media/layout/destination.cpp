/*
 * Sets where a movie and its tracks draw, finds the deepest screen there, and supplies the movie's
 * colour table. A new destination is stored first, then the media are retargeted, and then the
 * display is refreshed. The refresh compares the depth with the last one seen, and a change leads
 * to a new choice of alternates and an update of the offscreen world. That choice asks for the
 * depth again through FindMovieDeepestDevice.
 */
#include "media/layout/destination.h"

#include "hvml/image_description.h"
#include "hvml/media_handlers.h"
#include "imaging/ports/current_port.h"
#include "media/errors.h"
#include "media/layer/utilities.h"
#include "media/layout/alternates.h"
#include "media/layout/offscreen.h"
#include "media/layout/region_values.h"
#include "media/playback/background.h"
#include "media/playback/invalidation.h"
#include "support/geometry.h"

namespace hvml::media {
namespace {

/// The first of the deepest screens under an area of a port; the only screen wherever the area is.
DeviceHandle DeepestScreenUnder(const Rect& area, const ColorDrawingPort* port) {
  const DeviceHandle first = GetFirstDisplayDevice();
  if (first && !(*first)->next) return first;
  const Rect& pixels = ResolvePortBits(PortBits(port))->bounds;
  // Turns port coordinates into screen coordinates. If the port's pixels have bounds that start at
  // -100, -50, an area at 10, 10 lies at 110, 60 on the screen.
  const Rect global = Offset(area, -pixels.left, -pixels.top);
  return DeepestDeviceForRect(&global);
}

/// The colour world that the track draws into in place of the movie's port, if there is one.
ColorDrawingPort* PrivateWorldOf(Track track) {
  const TrackRecord& record = **track;
  ColorDrawingPort* world = record.ownWorld;
  // The track's own world has precedence; the movie's offscreen world serves just those tracks
  // that do not draw straight to the port.
  if (!world && !record.drawsToPort) world = MovieOf(track).offscreenWorld.Get();
  return world && IsColorPort(AsPort(world)) ? world : nullptr;
}

DeviceHandle DeviceUnder(const MovieRecord& movie, Track track) {
  if (!movie.port || (track && !(*track)->displayBoundsRegion)) return nullptr;
  // No screen lies under such a port, so the device comes from the movie, or else from the port's
  // world.
  if (!imaging::PortIsOnScreen(*AsPort(movie.port))) {
    return movie.device ? movie.device : GetWorldDisplayDevice(movie.port);
  }
  return DeepestScreenUnder(track ? BoundsOf((*track)->displayBoundsRegion) : movie.movieBox, movie.port);
}

/// The colour table that follows the first description of a video track; null if there is none.
Result<ColorTableHandle> ColorsOfVideo(Track track) {
  const Media media = (*track)->media;
  if (!media || (*media)->mediaType != kVideoMediaType) return ColorTableHandle();
  // Starts empty for the handler to fill, and is owned so that the early returns below release it.
  const OwnedHandleTo<ImageDescription> description(AllocateHandle(0).As<ImageDescription>());
  if (!description) return Error::kOutOfMemory;

  ColorTableHandle colors = nullptr;
  // A handler that cannot answer means no colours, not a failure of the whole search.
  if (Failed(AskHandler(media, media_handler::GetSampleDescription, 1, description.Get()))) return colors;
  // A shorter answer does not reach as far as the fields read next.
  if (BytesOf(description.Get()).size() < sizeof(ImageDescription)) return colors;
  if ((*description.Get())->colorTableId == kColorTableFollows)
    TRY(GetDescriptionColorTable(description.Get(), &colors));
  return colors;
}

}  // namespace

void SetMovieDestination(Movie movie, ColorDrawingPort* port, DeviceHandle device) {
  // The current world replaces both values, so a device passed with a null port is ignored.
  if (!port) GetCurrentWorld(&port, &device);
  if (IsPort(port)) {
    (*movie)->port = port;
    (*movie)->device = device;
    SetMediaError(TakeBackgroundFromPort(**movie));
  }
  // Runs even if the port was refused above; the movie then keeps its old port and device.
  RetargetAllMedia(movie);
  SetMediaError(RefreshMovieForDisplay(movie));
}

Error SetTrackDestination(Track track, ColorDrawingPort* world, DeviceHandle device, TrackTransferRoutine* transfer,
                          Word refCon) {
  TrackRecord& record = **track;
  // A track with a world of its own draws without a clip, so the handler needs another one now.
  if (!record.ownWorld != !world) MovieOf(track).needsRedraw = true;
  // Stored after the test above, which needs the old value. That test looks just at whether there
  // is a world, so a change from one world to another does not ask for a redraw.
  record.ownWorld = world;
  record.ownDevice = device;
  record.ownTransferRoutine = transfer;
  record.ownTransferRefCon = refCon;
  return record.media ? RetargetMediaDrawing(record.media, record.movie) : Error::kNone;
}

Error RefreshMovieForDisplay(Movie movie) {
  MovieRecord& record = **movie;
  DeviceHandle device = nullptr;
  const int16_t depth = FindMovieDeepestDevice(movie, nullptr, &device);
  // The exchange stores the new depth as it compares, so a second refresh on the same screen does
  // no work here unless the colours differ.
  if (std::exchange(record.lastDepth, depth) != depth || OffscreenColorsDiffer(record, device)) {
    // Comes before the offscreen update, so that the update finds the new choice of tracks in
    // place.
    ReconsiderAlternates(movie);
    if (record.offscreenWorld) SetMediaError(UpdateMovieOffscreen(movie));
  }
  return record.port ? InvalidateMovieRegion(movie, record.port->visibleRegion) : Error::kNone;
}

int16_t FindMovieDeepestDevice(Movie movie, Track track, DeviceHandle* device) {
  if (ColorDrawingPort* world = track ? PrivateWorldOf(track) : nullptr) {
    Deliver(device, GetWorldDisplayDevice(world));
    return (*world->pixelMap)->pixelSize;
  }
  const DeviceHandle deepest = DeviceUnder(**movie, track);
  Deliver(device, deepest);
  // A depth of 0 says that there is no device; the choice of alternates takes it as no limit.
  return deepest ? (*(*deepest)->pixelMap)->pixelSize : 0;
}

Error SetMovieColorTable(Movie movie, ColorTableHandle colors) {
  (*movie)->colorTable = TRY(DuplicateOf(colors));
  // Reached just when the copy succeeded, as a failure returns with the old table still in place.
  // Null colours remove the table.
  CountMovieChange(movie);
  return Error::kNone;
}

Error GetMovieColors(Movie movie, ColorTableHandle* colors) {
  if (!colors) return Error::kBadParameter;
  *colors = nullptr;
  *colors = TRY(DuplicateOf((*movie)->colorTable.Get())).Take();
  // The movie's own table wins; otherwise the first track in the table that yields colours does.
  // The caller owns the result, which stays null after a failure.
  for (const Track track : (*movie)->tracks) {
    if (!*colors) *colors = TRY(ColorsOfVideo(track));
  }
  return Error::kNone;
}

}  // namespace hvml::media
