/*
 * Rebuilds a track and its media from a stream of atoms. ReadTrackAtom makes an empty track and
 * hands it to ReadChildAtoms with a table that gives, for each kind of child, how often it may
 * occur and which function reads it; ReadMedia does the same one level down. The readers store
 * straight into the track or media record. Order matters inside the media, whose information can
 * be read only by a handler that an earlier atom has opened. SupplyDefaultEdit is a separate step
 * that needs the media and the stored header in place.
 */
#include "media/storage/track_reader.h"

#include "hvml/media_handlers.h"
#include "media/edits/insertion.h"
#include "media/edits/track_edits.h"
#include "media/format/leaf_atoms.h"
#include "media/layer/instances.h"
#include "media/layout/drawing_order.h"
#include "media/records/media.h"
#include "media/records/tracks.h"
#include "media/storage/mattes.h"
#include "support/fixed_point.h"
#include "support/stored_records.h"

namespace hvml::media {
namespace {

/// In the flags of a stored handler: the generic handler may stand in for it.
constexpr uint32_t kGenericHandlerWillDo = 1;

// The children of 'mdia'.

Error ReadMediaHeader(AtomReadStream* stream, Media& media) {
  (*media)->header = TRY(ParseMediaHeader(TRY(TakeAtomBody(stream))));
  return Error::kNone;
}

/// A handler that cannot be had is no error until its atom is met.
Error ReadMediaHandler(AtomReadStream* stream, Media& media) {
  MediaRecord& record = **media;
  const bool isNamed = !Failed(ReadHandlerAtom(stream, &record.handlerHeader, record.handlerName.Out()));
  // Runs whether or not the header could be read, so that the stream stands at the next atom in
  // either case.
  TRY(SkipAtom(stream));
  // Any other kind of component would take the calls of a media handler for calls of its own.
  if (!isNamed || record.handlerHeader.type != kMediaHandlerType) return Error::kNone;

  record.mediaType = record.handlerHeader.subtype;
  // The media is then left without a handler, and only ReadMediaInformation turns that into an
  // error.
  if (Failed(OpenStoredMediaHandler(&record.handler, &record.handlerHeader))) return Error::kNone;
  return media_handler::BindToMedia(record.handler, media, nullptr, 0);
}

Error ReadMediaInformation(AtomReadStream* stream, Media& media) {
  // The information is in a form that the handler reads, so the handler atom has to come before
  // it.
  if (HandlerOf(media) == ComponentId::kNone) return Error::kInvalidMovieData;
  return media_handler::ReadMediaInformation(HandlerOf(media), stream, media);
}

Error ReadInputMap(AtomReadStream* stream, Media& media) {
  return ReadAtomBodyToHandle(stream, (*media)->inputMap.Out());
}

constexpr ChildAtom<Media> kMediaChildren[] = {
    {kMediaHeaderAtom, kAtomExactlyOnce, ReadMediaHeader},
    {kHandlerAtom, kAtomAtMostOnce, ReadMediaHandler},
    {kMediaInformationAtom, kAtomAtMostOnce, ReadMediaInformation},
    {kUserDataAtom, kAtomAtMostOnce, ReadUserDataOf<Media>},
    {kInputMapAtom, kAtomAtMostOnce, ReadInputMap},
};

// The children of 'trak'.

Error ReadTrackHeader(AtomReadStream* stream, Track& track) {
  (*track)->header = TRY(ParseTrackHeader(TRY(TakeAtomBody(stream))));
  (*track)->storedEnabled = (*track)->IsEnabled();
  return Error::kNone;
}

Error ReadClip(AtomReadStream* stream, Track& track) {
  OwnedMatte matte;
  TRY(ReadClipContainer(stream, (*track)->clipRegion.Out(), matte.Out(), kClipRegion | kClipMatte));
  SwapRegionToHost(BytesOf((*track)->clipRegion.Get()));
  // Assigned only if the clip atom held a matte, so that a clip without one does not wipe out a
  // matte already read.
  if (matte) (*track)->matte = std::move(matte);
  return Error::kNone;
}

Error ReadMatte(AtomReadStream* stream, Track& track) {
  // A matte from the clip atom wins in either order: met first, it makes this atom be skipped; met
  // later, ReadClip replaces what was read here.
  return (*track)->matte ? SkipAtom(stream) : ReadMatteContainer(stream, (*track)->matte.Out());
}

Error ReadEditList(AtomReadStream* stream, Track& track) {
  const StoredEdits stored = TRY(ParseEditList(TRY(TakeAtomBody(stream))));
  (*track)->editListFlags = stored.flags;
  return (*track)->edits.Assign(stored.entries);
}

Error ReadEdits(AtomReadStream* stream, Track& track) {
  static constexpr ChildAtom<Track> kChildren[] = {{kEditListAtom, kAtomAtMostOnce, ReadEditList}};
  return ReadChildAtoms(stream, kChildren, track);
}

Error ReadMedia(AtomReadStream* stream, Track& track) {
  // Made with blank values, which the header and handler atoms then fill in.
  Media media = TRY(MakeTrackMedia(track, 0, nullptr, 0, nullptr));
  TRY(ReadChildAtoms(stream, kMediaChildren, media));
  RebuildMovieDrawingOrder((*track)->movie);
  return Error::kNone;
}

Error ReadReferences(AtomReadStream* stream, Track& track) {
  (*track)->references = TRY(TrackReferences::Read(TRY(TakeAtomBody(stream))));
  return Error::kNone;
}

Error ReadLoadSettings(AtomReadStream* stream, Track& track) {
  (*track)->loadSettings = TRY(ParseLoadSettings(TRY(TakeAtomBody(stream))));
  return Error::kNone;
}

Error ReadSoundLocalization(AtomReadStream* stream, Track& track) {
  return ReadAtomBodyToHandle(stream, (*track)->soundLocalization.Out());
}

// Only the header is required, so a track without edits or even without media is accepted.
constexpr ChildAtom<Track> kTrackChildren[] = {
    {kTrackHeaderAtom, kAtomExactlyOnce, ReadTrackHeader},
    {kClipAtom, kAtomAtMostOnce, ReadClip},
    {kMatteAtom, kAtomAtMostOnce, ReadMatte},
    {kEditsAtom, kAtomAtMostOnce, ReadEdits},
    {kMediaAtom, kAtomAtMostOnce, ReadMedia},
    {kTrackReferencesAtom, kAtomAtMostOnce, ReadReferences},
    {kLoadSettingsAtom, kAtomAtMostOnce, ReadLoadSettings},
    {kUserDataAtom, kAtomAtMostOnce, ReadUserDataOf<Track>},
    {kSoundLocalizationAtom, kAtomAtMostOnce, ReadSoundLocalization},
};

}  // namespace

Error ReadTrackAtom(AtomReadStream* stream, Movie movie) {
  Track track = NewMovieTrack(movie);
  return track ? ReadChildAtoms(stream, kTrackChildren, track) : Error::kOutOfMemory;
}

Error SupplyDefaultEdit(Track track) {
  const TimeLines lines = TimeLinesOf(track);
  if (!(*track)->edits.empty() || lines.mediaDuration <= 0) return Error::kNone;
  // The shorter of the media's own length and the stored duration, both in movie time. A stored
  // duration of zero therefore gives no edit at all.
  const TimeValue duration = std::min(lines.ToMovie(lines.mediaDuration, kFixedOne), (*track)->header.duration);
  if (duration <= 0) return Error::kNone;

  // Both lengths are in media time. If movie and media share a scale, media of 6000 units in a
  // stored duration of 3000 gives 6000 / 3000, a rate of 2; a stored 9000 is cut to 6000 above and
  // gives a rate of 1.
  const Fixed rate = math::DivideFixed(lines.mediaDuration, lines.ToMedia(duration, kFixedOne));
  (*track)->header.duration = 0;
  return InsertMediaIntoTrack(track, 0, 0, lines.mediaDuration, rate);
}

Error OpenStoredMediaHandler(ComponentInstance* handler, const HandlerHeader* header) {
  if (!handler || !header) return Error::kBadParameter;
  *handler = ComponentId::kNone;
  Result<OwnedInstance> opened = OpenHandler(header->type, header->subtype);
  if (!opened && header->type == kMediaHandlerType && (header->flags & kGenericHandlerWillDo)) {
    opened = OpenHandler(kMediaHandlerType, kGenericMediaType);
  }
  if (opened) *handler = opened->Take();
  return opened.error();
}

}  // namespace hvml::media
