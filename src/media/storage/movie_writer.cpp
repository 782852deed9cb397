/*
 * Writes a movie's records as nested atoms: the movie, its tracks, and the media of each track,
 * with the containers filled by callbacks that write the children. WriteMovieAtom starts at the
 * front of a stream and trims it at the end, and MakeMovieAtom runs it on a new stream and returns
 * the buffer. Writing also changes the movie: header fields are normalized, modification times are
 * renewed, and media handlers are asked to adapt their alias references to the target file. That
 * file is passed down from the stream's target reference. Optional parts that are missing or at
 * their plain value are left out.
 */
#include "media/storage/movie_writer.h"

#include "hvml/data_handlers.h"
#include "hvml/dates.h"
#include "hvml/media_handlers.h"
#include "media/atom_streams/writing.h"
#include "media/format/leaf_atoms.h"
#include "media/records/movies.h"
#include "media/storage/mattes.h"
#include "media/time/time_bases.h"
#include "support/stored_records.h"

namespace hvml::media {
namespace {

void DateIfChanged(auto& record) {
  // The count is not reset here, so a changed record gets a new date each time that it is written.
  if (record.changeCount != 0) CurrentSecondsSince1904(&record.header.modificationTime);
}

Error WriteIfPresent(AtomWriteStream* stream, FourCc type, const OwnedHandle& body) {
  return body ? WriteAtomFromHandle(stream, body.Get(), type) : Error::kNone;
}

Error WriteColorTable(AtomWriteStream* stream, ColorTableHandle table) {
  if (!table) return Error::kNone;
  return WriteLeaf(stream, kColorTableAtom, [&](ByteWriter& body) {
    body.Bytes(BytesOf(table));
    // Only the copy in the output is swapped; the movie goes on using its table in host order.
    SwapColorTableToFile(body.Written());
  });
}

Error WriteCompositionMode(AtomWriteStream* stream, int32_t mode) {
  if (mode == 0) return Error::kNone;
  // Stored low byte first, as ReadCompositionMode expects it.
  return WriteLeaf(stream, kCompositionModeAtom, [&](ByteWriter& body) { body.Little<int32_t>(mode); });
}

Error WriteLoadSettings(AtomWriteStream* stream, const TrackLoadSettings& settings) {
  // Only the flags and the hints decide. A preload range without either is not stored.
  if (settings.preloadFlags == 0 && settings.defaultHints == 0) return Error::kNone;
  return WriteLeaf(stream, kLoadSettingsAtom, [&](ByteWriter& body) { StoreLoadSettings(body, settings); });
}

Error WriteMediaInformation(AtomWriteStream* stream, Media media, Handle movieFile) {
  // Outside any file no reference can be to the movie's own; afterwards those that were are so again.
  const ScopeExit restore([&] {
    const MovieRecord& movie = MovieOf(media);
    // Nothing needs to be put back if the movie is written for a file, or if its own data
    // reference is not an alias.
    if (movieFile || movie.defaultDataRefType != kAliasDataReference) return;
    TellHandler(media, media_handler::UpdateAliasReferences, movie.defaultDataRef.Get());
  });
  // The references must be adapted before the handler writes them out below.
  const Error update = AskHandler(media, media_handler::UpdateAliasReferences, movieFile);
  // A handler that does not know the call is no reason to stop; any other error is.
  if (update != Error::kBadSelector) TRY(update);
  // This answer is settled before `restore` runs, so what happens there cannot change it.
  return AskHandler(media, media_handler::WriteMediaInformation, stream);
}

Error WriteMovieChildren(AtomWriteStream* stream, Movie movie) {
  const MovieRecord& record = **movie;
  // The header goes first because ReadHeader takes the format from it, which the readers of later
  // atoms go by.
  TRY(WriteMovieHeaderAtom(stream, movie));
  // No matte is passed, since among the atoms written here only tracks have one.
  TRY(WriteClipAndMatteAtoms(stream, record.clipRegion.Get(), nullptr));
  TRY(WriteColorTable(stream, record.colorTable.Get()));
  TRY(WriteCompositionMode(stream, record.compositionMode));
  for (const Track track : record.tracks) TRY(WriteTrackAtom(stream, track, stream->targetReference));
  return WriteUserDataAtom(stream, record.userData.Get());
}

Error WriteTrackChildren(AtomWriteStream* stream, Track track, Handle movieFile) {
  const TrackRecord& record = **track;
  TRY(WriteTrackHeaderAtom(stream, track));
  TRY(WriteLoadSettings(stream, record.loadSettings));
  TRY(WriteClipAndMatteAtoms(stream, record.clipRegion.Get(), record.matte.Get()));
  TRY(WriteEditsAtom(stream, track));
  TRY(WriteTrackReferenceAtom(stream, track));
  TRY(WriteIfPresent(stream, kSoundLocalizationAtom, record.soundLocalization));
  // The handler writes the media information, so a track without one is stored without its media
  // atom.
  if (HandlerOf(track) != ComponentId::kNone) TRY(WriteMediaAtom(stream, record.media, movieFile));
  return WriteUserDataAtom(stream, record.userData.Get());
}

Error WriteMediaChildren(AtomWriteStream* stream, Media media, Handle movieFile) {
  const MediaRecord& record = **media;
  TRY(WriteMediaHeaderAtom(stream, media));
  TRY(WriteHandlerAtom(stream, &record.handlerHeader, record.handlerName.Get()));
  TRY(WriteMediaInformation(stream, media, movieFile));
  TRY(WriteUserDataAtom(stream, record.userData.Get()));
  return WriteIfPresent(stream, kInputMapAtom, record.inputMap);
}

}  // namespace

Error WriteMovieAtom(Movie movie, AtomWriteStream* stream) {
  if (!stream || !stream->buffer) return Error::kBadParameter;
  stream->movie = movie;
  // Writing starts over at the front, whatever the stream was used for before.
  stream->position = 0;
  TRY(WriteContainer(stream, kMovieAtom, [&] { return WriteMovieChildren(stream, movie); }));
  return TrimAtomWriteStream(stream);
}

Error WriteMovieHeaderAtom(AtomWriteStream* stream, Movie movie) {
  MovieHeader& header = (*movie)->header;
  // Takes the time at the moment of writing, in units of the movie's own time scale, and leaves it
  // in the movie's header as well.
  header.currentTime = ReadTimeBaseTime((*movie)->timeBase, header.timeScale, nullptr);
  // The version becomes 0 and the flags that share the field with it are kept.
  header.versionAndFlags &= ~kVersionMask;
  DateIfChanged(**movie);
  return WriteLeaf(stream, kMovieHeaderAtom, [&](ByteWriter& body) { StoreMovieHeader(body, header); });
}

Error WriteTrackAtom(AtomWriteStream* stream, Track track, Handle movieFile) {
  return WriteContainer(stream, kTrackAtom, [&] { return WriteTrackChildren(stream, track, movieFile); });
}

Error WriteTrackHeaderAtom(AtomWriteStream* stream, Track track) {
  TrackHeader& header = (*track)->header;
  header.versionAndFlags &= ~kVersionMask;
  // This clears the field in the track itself, not only in what is stored.
  header.timeScaleOverride = 0;
  DateIfChanged(**track);
  return WriteLeaf(stream, kTrackHeaderAtom, [&](ByteWriter& body) { StoreTrackHeader(body, header); });
}

Error WriteEditsAtom(AtomWriteStream* stream, Track track) {
  return WriteContainer(stream, kEditsAtom, [&] { return WriteEditListAtom(stream, track); });
}

Error WriteEditListAtom(AtomWriteStream* stream, Track track) {
  const TrackRecord& record = **track;
  // A track without edits adds nothing to the container that WriteEditsAtom opens.
  if (record.edits.empty()) return Error::kNone;
  return WriteLeaf(stream, kEditListAtom,
                   [&](ByteWriter& body) { StoreEditList(body, record.editListFlags, record.edits.Entries()); });
}

Error WriteTrackReferenceAtom(AtomWriteStream* stream, Track track) {
  const TrackReferences& references = (*track)->references;
  if (references.empty()) return Error::kNone;
  // A reference may name a track that is no longer in the movie. This lets the references tell
  // such IDs from those that still lead somewhere.
  const auto isKnown = [&](int32_t id) { return FindTrackByID((*track)->movie, id) != nullptr; };
  return WriteLeaf(stream, kTrackReferencesAtom, [&](ByteWriter& body) { references.Write(body, isKnown); });
}

Error WriteMediaAtom(AtomWriteStream* stream, Media media, Handle movieFile) {
  return WriteContainer(stream, kMediaAtom, [&] { return WriteMediaChildren(stream, media, movieFile); });
}

Error WriteMediaHeaderAtom(AtomWriteStream* stream, Media media) {
  DateIfChanged(**media);
  return WriteLeaf(stream, kMediaHeaderAtom, [&](ByteWriter& body) { StoreMediaHeader(body, (*media)->header); });
}

Error WriteUserDataAtom(AtomWriteStream* stream, UserData list) {
  if (!list) return Error::kNone;
  return WriteContainer(stream, kUserDataAtom, [&] { return WriteUserDataBody(stream, list); });
}

Result<OwnedHandle> MakeMovieAtom(Movie movie, Handle movieFile) {
  // With a null file the media are written as belonging to no file, and WriteMediaInformation puts
  // their references back afterwards.
  AtomWriteStream stream = {.targetReference = movieFile};
  TRY(OpenAtomWriteStream(&stream, false, false));
  // From here on a failed write frees the buffer. The handle stays the same when its block is
  // resized, so it still names the buffer after the stream has grown or been trimmed.
  OwnedHandle atom(stream.buffer);
  TRY(WriteMovieAtom(movie, &stream));
  return atom;
}

}  // namespace hvml::media
