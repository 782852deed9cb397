#include "media/editing/track_settings.h"

#include <tuple>

#include "hvml/media_handlers.h"
#include "media/editing/mattes.h"
#include "media/layer/utilities.h"
#include "media/layout/geometry.h"
#include "media/loading/preparing.h"
#include "media/playback/settings.h"
#include "media/records/media.h"
#include "media/records/tracks.h"
#include "media/user_data/user_data.h"

namespace hvml::media {
namespace {

/// In the component flags of a media handler.
constexpr uint32_t kGenericHandlerMayStandIn = 1;

auto SettingsOf(const TrackHeader& header) {
  return std::make_tuple(header.width, header.height, header.versionAndFlags & kTrackUsageMask, header.volume,
                         header.matrix);
}

auto SettingsOf(const MediaRecord& media) {
  return std::make_tuple(media.handlerHeader.subtype, media.header.language, media.header.timeScale,
                         media.header.quality);
}

bool MediaHaveSameSettings(Media a, Media b) {
  if (!a || !b || SettingsOf(**a) != SettingsOf(**b)) return false;
  Flag equal = false;
  return !Failed(AskHandler(b, media_handler::CompareMedia, &equal, a, HandlerOf(a))) && equal;
}

Error CopyMatteOf(Track source, Track destination) {
  OwnedMatte copy;
  if (const PixelMapHandle matte = (*source)->matte.Get()) TRY(CopyMatte(matte, copy.Out()));
  // The handler draws through the old matte until it is told of the new one.
  const OwnedMatte old = std::exchange((*destination)->matte, std::move(copy));
  return TellHandler(destination, media_handler::SetMatte, (*destination)->matte.Get());
}

Error CopyProperties(Media source, Media destination) {
  OwnedHandle properties;
  TRY(TellHandler(source, media_handler::GetPropertyAtom, properties.Out()));
  return TellHandler(destination, media_handler::SetPropertyAtom, properties.Get());
}

Error CopyMediaSettings(Media source, Media destination) {
  const MediaRecord& from = **source;
  MediaRecord& to = **destination;
  to.header.language = from.header.language;
  to.header.quality = from.header.quality;
  TRY(TellHandler(destination, media_handler::CopySettingsFrom, source, from.handler));
  to.userData = TRY(CopyOfUserData(from.userData.Get(), destination));
  TRY(CopyProperties(source, destination));
  return from.inputMap || to.inputMap ? SetMediaInputMap(destination, from.inputMap.Get()) : Error::kNone;
}

Error AddMediaLike(const MediaRecord& source, Track track, Handle dataRef, FourCc dataRefType) {
  const HandlerHeader& header = source.handlerHeader;
  const TimeScale scale = source.header.timeScale;
  const Error error = MakePreparedMedia(track, header.subtype, scale, dataRef, dataRefType, nullptr).error();
  if (!Failed(error) || !(header.flags & kGenericHandlerMayStandIn)) return error;

  const Media media = TRY(MakePreparedMedia(track, kGenericMediaType, scale, dataRef, dataRefType, &header));
  (*media)->handlerName =
      source.handlerName ? TRY(DuplicateOf(source.handlerName.Get())) : OwnedHandle(AllocateHandle(0));
  return Error::kNone;
}

}  // namespace

bool TracksHaveSameSettings(Track a, Track b) {
  if (Failed(Require(b))) return false;
  return SettingsOf((*a)->header) == SettingsOf((*b)->header) &&
         RegionsEqualOrBothAbsent((*a)->clipRegion.Get(), (*b)->clipRegion.Get()) &&
         MattesAreAlike((*a)->matte.Get(), (*b)->matte.Get()) && MediaHaveSameSettings((*a)->media, (*b)->media);
}

Error CopyTrackSettings(Track source, Track destination) {
  if (!destination) return Error::kInvalidTrack;
  const TrackRecord& from = **source;
  TrackRecord& to = **destination;
  const ScopeExit noteChange([&] {
    InvalidateTrackLayout(destination);
    CountTrackChange(destination);
  });

  to.loadSettings = from.loadSettings;
  SetTrackMatrix(destination, &from.header.matrix);
  SetTrackVolume(destination, from.header.volume);
  to.clipRegion = TRY(DuplicateOf(from.clipRegion.Get()));
  to.userData = TRY(CopyOfUserData(from.userData.Get(), destination));
  const uint32_t keptFlags = kTrackChangeUncounted | (to.prepareFailed ? uint32_t{kTrackEnabled} : 0);
  SetTrackFlags(destination, from.header.versionAndFlags & ~keptFlags, ~keptFlags);
  TRY(SetTrackSoundLocalization(destination, from.soundLocalization.Get()));
  TRY(CopyMatteOf(source, destination));
  return from.media && to.media ? CopyMediaSettings(from.media, to.media) : Error::kNone;
}

Error AddTrackLike(Track source, Movie movie, Handle dataRef, FourCc dataRefType, Track* track) {
  Deliver(track, nullptr);
  if (!movie) return Error::kInvalidMovie;
  if (!source) return Error::kInvalidTrack;
  const TrackRecord& from = **source;
  if (!from.media) return Error::kInvalidMedia;

  OwnedHandle sourceReference;
  if (!dataRef) {
    TRY(AskHandler(source, media_handler::GetDataReference, 1, sourceReference.Out(), &dataRefType, nullptr));
    dataRef = sourceReference.Get();
  }
  Owned<Track, DeleteMovieTrack> added(
      NewMovieTrackSized(movie, from.header.width, from.header.height, from.header.volume));
  if (!added) return Error::kOutOfMemory;
  TRY(AddMediaLike(**from.media, added.Get(), dataRef, dataRefType));
  TRY(CopyTrackSettings(source, added.Get()));
  Deliver(track, added.Take());
  return Error::kNone;
}

}  // namespace hvml::media
