/*
 * Gives media handlers what they need to play in a movie: the track's state, its drawing target
 * and the range that will be played. Loading a movie, making a media and changing a media's
 * handler all end in the same preparation, which needs the handler to be in place. A change of
 * handler first carries the data reference and the media information from the old instance to the
 * new one, and can be undone until the new one has accepted them.
 */
#include "media/loading/preparing.h"

#include "hvml/media_handlers.h"
#include "media/atom_streams/read_sources.h"
#include "media/atom_streams/writing.h"
#include "media/layer/instances.h"
#include "media/layout/layout.h"
#include "media/playback/control.h"
#include "media/playback/settings.h"
#include "media/records/media.h"
#include "media/records/tracks.h"

namespace hvml::media {
namespace {

constexpr int16_t kTrackStateVersion = 1;

/// Works out the display matrices, without asking handlers that are not ready yet.
void UpdateLayoutQuietly(Movie movie) {
  // Without a pending redraw the matrices are taken as current and the work is skipped.
  if (!(*movie)->needsRedraw) return;
  // Holds only for this scope; the layout update must run inside it.
  const ScopedValue preparing((*movie)->preparing, true);
  UpdateMovieLayout(movie, kNow);
}

void ChooseTarget(TrackRecord& track, const MovieRecord& movie) {
  // A track that draws to the port bypasses the offscreen world even when the movie has one. The
  // device belongs to the port, so an offscreen target goes without.
  const bool offscreen = movie.offscreenWorld && !track.drawsToPort;
  track.targetWorld = offscreen ? movie.offscreenWorld.Get() : movie.port;
  track.targetDevice = offscreen ? nullptr : movie.device;
}

// Copies values as they are now, so the layout and the drawing target must be settled first. The
// matte and the input map are lent: the track and the media go on owning them.
TrackStateRecord StateOf(Media media, TimeBase timeBase) {
  const TrackRecord& track = TrackOf(media);
  const MovieRecord& movie = MovieOf(media);
  return {.version = kTrackStateVersion,
          .movie = track.movie,
          .track = (*media)->track,
          .media = media,
          .movieTimeScale = movie.header.timeScale,
          .mediaTimeScale = (*media)->header.timeScale,
          .movieDuration = movie.header.duration,
          .trackDuration = track.header.duration,
          .mediaDuration = (*media)->header.duration,
          .movieRate = movie.effectiveRate,
          .timeBase = timeBase,
          .volume = ScaledVolumeOf((*media)->track),
          .width = track.header.width,
          .height = track.header.height,
          .displayMatrix = track.displayMatrix,
          .world = track.targetWorld,
          .device = track.targetDevice,
          .matte = track.matte.Get(),
          .inputMap = (*media)->inputMap.Get()};
}

// Without an active segment the handler is told of the whole movie, from 0 to its duration.
void AnnouncePlayedRange(ComponentInstance handler, const MovieRecord& movie) {
  if (movie.HasActiveSegment()) {
    media_handler::PrepareForMovie(handler, movie.activeSegmentStart, movie.activeSegmentEnd);
  } else {
    media_handler::PrepareForMovie(handler, 0, movie.header.duration);
  }
}

void ShowNewMedia(Media media) {
  MovieRecord& movie = MovieOf(media);
  if (movie.active) TellHandler(media, media_handler::SetActive, true);
  // Starts as true, so a handler that fails to answer causes no redraw; only a clear false does.
  // While the movie is composing, the handler is not asked and the redraw is set anyway.
  Flag opaque = true;
  if (movie.composing || (!Failed(TellHandler(media, media_handler::IsOpaque, &opaque)) && !opaque)) {
    movie.needsRedraw = true;
  }
}

/// All that a handler needs to carry on where another left off.
struct Handover {
  OwnedHandle reference;
  FourCc referenceType = 0;
  OwnedHandle information;
};

Result<Handover> CaptureHandover(ComponentInstance handler) {
  Handover handover;
  // A media without a handler has nothing to hand over. The empty result makes TakeOver bind
  // without a reference and skip the information.
  if (handler == ComponentId::kNone) return handover;
  TRY(media_handler::GetDataReference(handler, 1, handover.reference.Out(), &handover.referenceType, nullptr));

  AtomWriteStream stream = {};
  TRY(OpenAtomWriteStream(&stream, false, false));
  // Owned at once, so that the buffer is released if one of the next two steps fails.
  handover.information.Reset(stream.buffer);
  TRY(media_handler::WriteMediaInformation(handler, &stream));
  TRY(TrimAtomWriteStream(&stream));
  return handover;
}

// Works on the handler that the media holds, so the new one must already be in its field.
Error TakeOver(Media media, const Handover& handover) {
  TRY(media_handler::BindToMedia(HandlerOf(media), media, handover.reference.Get(), handover.referenceType));
  if (!handover.information) return Error::kNone;
  AtomReadStream stream = StreamOverHandle(handover.information.Get());
  return media_handler::ReadMediaInformation(HandlerOf(media), &stream, media);
}

/// Answers the old handler. After a failure the media still has it.
Result<OwnedInstance> ExchangeHandler(Media media, OwnedInstance handler) {
  // Must come before the exchange, while the media still names the old handler.
  const Handover handover = TRY(CaptureHandover(HandlerOf(media)));
  const ComponentInstance old = std::exchange((*media)->handler, handler.Get());
  if (const Error error = TakeOver(media, handover); Failed(error)) {
    (*media)->handler = old;
    // The local owner still has the new instance and closes it on the way out.
    return error;
  }
  // The media now holds the new instance, so the local owner lets go of it without closing it. The
  // old one passes to the caller in its place.
  static_cast<void>(handler.Take());
  if ((*media)->handlerHeader.type == 0) RecordHandlerDescription(**media, HandlerOf(media));
  return OwnedInstance(old);
}

}  // namespace

Error PrepareMediaForMovie(Media media) {
  const ComponentInstance handler = HandlerOf(media);
  if (handler == ComponentId::kNone) return Error::kNone;
  TrackRecord& track = TrackOf(media);
  MovieRecord& movie = MovieOf(media);

  // The state built below contains the display matrix and the target world, so both are brought up
  // to date before it.
  UpdateLayoutQuietly(track.movie);
  ChooseTarget(track, movie);
  const TrackStateRecord state = StateOf(media, AttachMovieTimeCallbacks(track.movie));
  if (const Error error = media_handler::AdoptTrackState(handler, &state); Failed(error)) {
    SetTrackEnabled((*media)->track, false);
    track.prepareFailed = true;
    // Missing data costs the movie this track only: FinishMovieLoad disposes of the whole movie on
    // any error answered here.
    return error == Error::kUnresolvedDataReference ? Error::kNone : error;
  }

  if (track.matte) movie.needsRedraw = true;
  AnnouncePlayedRange(handler, movie);
  if (track.soundLocalization) media_handler::SetSoundLocalization(handler, track.soundLocalization.Get());
  return Error::kNone;
}

Result<Media> MakePreparedMedia(Track track, FourCc type, TimeScale scale, Handle dataRef, FourCc dataRefType,
                                const HandlerHeader* header) {
  if (!track) return Error::kInvalidTrack;
  // The old media goes before the new one is made, so a failure further down leaves the track with
  // none.
  if ((*track)->media) DisposeTrackMedia((*track)->media);
  if (!dataRef) {
    // The type is replaced together with the reference, since the two only make sense as a pair.
    dataRef = MovieOf(track).defaultDataRef.Get();
    dataRefType = MovieOf(track).defaultDataRefType;
  }

  Owned<Media, DisposeTrackMedia> media(TRY(MakeTrackMedia(track, type, dataRef, dataRefType, header)));
  (*media.Get())->header.timeScale = scale;
  TRY(PrepareMediaForMovie(media.Get()));
  // Asked after the preparation, which may have disabled the track.
  if ((*track)->IsEnabled()) ShowNewMedia(media.Get());
  ChooseMovieMasterClock((*track)->movie);
  return media.Take();
}

Error SetMediaHandler(Media media, Component component) {
  ComponentKey key = {};
  DescribeComponent(component, &key, nullptr, nullptr, nullptr);
  if (key.type != kMediaHandlerType) return Error::kWrongComponentType;

  // Kept until the end of the routine, so the old instance is still open while the movie's clock
  // is moved off it.
  const OwnedInstance old = TRY(ExchangeHandler(media, TRY(OpenHandler(component))));
  // The error is held back until the clock has been chosen again; returning at once could leave
  // the movie on the clock of a closed handler.
  const Error prepared = PrepareMediaForMovie(media);
  // The movie may be running on the old handler's clock.
  if (MovieOf(media).clockTrack == (*media)->track) ChooseMovieMasterClock(TrackOf(media).movie);
  TRY(prepared);
  return TellHandler(media, media_handler::SetActive, TrackOf(media).IsEnabled() && MovieOf(media).active);
}

}  // namespace hvml::media
