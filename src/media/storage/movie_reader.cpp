/*
 * Fills a movie from a stored movie atom, whose children are handed to the handlers in a table. A
 * MovieReading goes through these handlers and gathers the form of the movie and its stored next
 * track ID. For a compressed movie, ReadMovieFromAtoms runs again on the unpacked atom and fills
 * the same movie; for a reference, the other movie is opened and all of it is pasted in. When the
 * children are done, track IDs, default edits, rate and volume are settled.
 */
#include "media/storage/movie_reader.h"

#include "hvml/features.h"
#include "hvml/movie_editing.h"
#include "media/atom_streams/read_sources.h"
#include "media/format/image_atoms.h"
#include "media/format/leaf_atoms.h"
#include "media/format/reference_movies.h"
#include "media/layer/preferences.h"
#include "media/playback/settings.h"
#include "media/records/movies.h"
#include "media/storage/compressed_movies.h"
#include "media/storage/mattes.h"
#include "media/storage/opening.h"
#include "media/storage/track_reader.h"
#include "support/stored_records.h"

namespace hvml::media {
namespace {

constexpr FourCc kConnectionSpeedPreference = "cspd"_cc;
constexpr int32_t kDefaultConnectionSpeed = 2800;

/// A compressed movie may hold another, and a reference may lead back to its own file.
constexpr int kDeepestNesting = 16;
// This is global because a nested read can also start through NewMovieFromDataRef, which has no
// parameter that could carry the depth.
int gNesting = 0;

enum class Form { kUnknown, kPlain, kCompressed, kReference };

struct MovieReading {
  Movie movie;
  Form form = Form::kUnknown;
  int32_t nextTrackID = 0;  ///< As stored; making the tracks moves the movie's own.

  /// The forms exclude each other.
  Error Is(Form found) {
    // Finding the same form again is fine. A reference atom and an alternatives atom share one, so
    // a movie may have both.
    if (form != Form::kUnknown && form != found) return Error::kInvalidMovieData;
    form = found;
    return Error::kNone;
  }
};

// A plain movie.

Error ReadHeader(AtomReadStream* stream, MovieReading& reading) {
  TRY(reading.Is(Form::kPlain));
  const MovieHeader header = TRY(ParseMovieHeader(TRY(TakeAtomBody(stream))));
  (*reading.movie)->header = header;
  reading.nextTrackID = header.nextTrackID;
  // Later readers ask the stream for its format, as those for matte images do, so the marker
  // counts only for atoms that are read after the header.
  stream->formatMarker = FormatOf(header) == MovieFormat::kOld ? kOldMovieFormat : 0;
  return Error::kNone;
}

Error ReadClip(AtomReadStream* stream, MovieReading& reading) {
  OwnedRegion& clip = (*reading.movie)->clipRegion;
  TRY(ReadClipContainer(stream, clip.Out(), nullptr, kClipRegion));
  // ReadClipContainer leaves the region in the byte order of the file.
  SwapRegionToHost(BytesOf(clip.Get()));
  return Error::kNone;
}

Error ReadTrack(AtomReadStream* stream, MovieReading& reading) { return ReadTrackAtom(stream, reading.movie); }
Error ReadMovieUserData(AtomReadStream* stream, MovieReading& reading) { return ReadUserDataOf(stream, reading.movie); }

Error ReadColorTable(AtomReadStream* stream, MovieReading& reading) {
  OwnedHandle table = TRY(HandleOrNull(TRY(ParseColorTable(TRY(TakeAtomBody(stream))))));
  SwapColorTableToHost(BytesOf(table.Get()));
  (*reading.movie)->colorTable.Reset(table.Take().As<ColorLookupTable>());
  return Error::kNone;
}

/// The one field of the format that is stored low byte first.
Error ReadCompositionMode(AtomReadStream* stream, MovieReading& reading) {
  ByteReader body = TRY(TakeAtomBody(stream));
  (*reading.movie)->compositionMode = TRY(IfComplete(body, body.Little<int32_t>()));
  return Error::kNone;
}

// A compressed movie.

Error ReadCompressed(AtomReadStream* stream, MovieReading& reading) {
  TRY(reading.Is(Form::kCompressed));
  const OwnedHandle atom = TRY(ReadCompressedMovie(stream));
  // Having no atom is not an error here. The form has been settled, so the outer read still
  // succeeds, with nothing added to the movie.
  if (!atom) return Error::kNone;
  AtomReadStream plain = StreamOverHandle(atom.Get());
  return ReadMovieFromAtoms(&plain, reading.movie);
}

// A movie that stands for another.

Error TakeContentsOf(const StoredDataReference& stored, Movie movie) {
  const OwnedHandle reference = TRY(HandleOrNull(stored.data));
  OwnedMovie other;
  // This may lead back into ReadMovieFromAtoms, for the other movie can itself be compressed or a
  // reference. The nesting count is what ends a circle.
  TRY(NewMovieFromDataRef(other.Out(), 0, nullptr, reference.Get(), stored.type));
  // Pasting takes only what is selected, so the selection must span the whole movie first.
  SetMovieSelection(other.Get(), 0, (*other.Get())->header.duration);
  TRY(hvml::PasteMovieSelection.KeepingError(movie, other.Get()));
  return CopyMovieSettings(other.Get(), movie);
}

Error FollowReference(AtomReadStream* stream, Movie& movie) {
  return TakeContentsOf(TRY(ParseMovieReference(TRY(TakeAtomBody(stream)))), movie);
}

Error ReadReference(AtomReadStream* stream, MovieReading& reading) {
  static constexpr ChildAtom<Movie> kChildren[] = {{kDataReferenceAtom, kAtomExactlyOnce, FollowReference}};
  TRY(reading.Is(Form::kReference));
  return ReadChildAtoms(stream, kChildren, reading.movie);
}

// No value means that the feature is unknown, which is not the same as a known feature whose value
// is 0.
std::optional<uint32_t> LookUpFeature(FourCc feature) {
  int32_t value = 0;
  if (Failed(GetSelectorValue(feature, &value))) return std::nullopt;
  return value;
}

/// A preference that is missing or malformed is set to the default, in memory only.
int32_t GetConnectionSpeed() {
  int32_t speed = kDefaultConnectionSpeed;
  AtomContainer preferences = nullptr;
  if (Failed(OpenMediaPrefs(&preferences))) return speed;
  const ScopeExit close([&] { CloseMediaPrefs(preferences, false); });

  const AtomRef atom = FindChildAtomByID.KeepingError(preferences, kRootAtom, kConnectionSpeedPreference, 1, nullptr);
  if (atom != 0) {
    if (!Failed(CopyAtomDataToBuffer.KeepingError(preferences, atom, false, sizeof speed, &speed, nullptr)))
      return speed;
    // The malformed atom has to go first, since its replacement takes the same type and ID.
    RemoveAtom.KeepingError(preferences, atom);
  }
  InsertChildAtom.KeepingError(preferences, kRootAtom, kConnectionSpeedPreference, 1, 0, sizeof speed, &speed, nullptr);
  return speed;
}

Error ReadAlternatives(AtomReadStream* stream, MovieReading& reading) {
  TRY(reading.Is(Form::kReference));
  const Buffer<MovieAlternative> alternatives = TRY(ParseAlternatives(TRY(TakeContainerBody(stream)), LookUpFeature));
  // An empty list leaves the movie as it is, without an error, and there would be nothing to
  // choose from below.
  if (alternatives.empty()) return Error::kNone;
  return TakeContentsOf(ChooseAlternative(alternatives, GetConnectionSpeed).reference, reading.movie);
}

// The handlers for the header, the compressed movie, the reference and the alternatives settle the
// form. The others leave it alone, so a movie atom with only tracks or user data is refused in the
// end.
constexpr ChildAtom<MovieReading> kMovieChildren[] = {
    {kMovieHeaderAtom, kAtomAtMostOnce, ReadHeader},
    {kClipAtom, kAtomAtMostOnce, ReadClip},
    {kTrackAtom, kAtomAnyNumber, ReadTrack},
    {kUserDataAtom, kAtomAtMostOnce, ReadMovieUserData},
    {kColorTableAtom, kAtomAtMostOnce, ReadColorTable},
    {kCompositionModeAtom, kAtomAtMostOnce, ReadCompositionMode},
    {kCompressedMovieAtom, kAtomAtMostOnce, ReadCompressed},
    {kMovieReferenceAtom, kAtomAtMostOnce, ReadReference},
    {kAlternativesAtom, kAtomAtMostOnce, ReadAlternatives},
};

/// A movie with several tracks of ID 0 dates from before there were IDs.
void NumberTracksIfNameless(MovieRecord& movie) {
  const auto isNameless = [](Track track) { return (*track)->header.trackID == 0; };
  // A single track of ID 0 is left alone. With two or more, every track gets a new number, even
  // one that had an ID: 0, 0 and 5 become 1, 2 and 3, and the next ID is 4.
  if (std::ranges::count_if(movie.tracks, isNameless) < 2) return;
  movie.header.nextTrackID = 1;
  for (const Track track : movie.tracks) (*track)->header.trackID = movie.header.nextTrackID++;
}

}  // namespace

Error ReadMovieFromAtoms(AtomReadStream* stream, Movie movie) {
  if (!stream || !stream->buffer) return Error::kBadParameter;
  if (!movie) return Error::kInvalidMovie;
  // Reads run at counts from 0 to 16, so the seventeenth inside one another is the last that is
  // let in. The stream must stand at the movie atom itself.
  if (gNesting > kDeepestNesting || PeekAtomType(stream) != kMovieAtom) return Error::kInvalidMovieData;
  // The old count comes back on every way out, including the early returns below.
  const ScopedValue nesting(gNesting, gNesting + 1);

  MovieReading reading = {movie};
  TRY(ReadChildAtoms(stream, kMovieChildren, reading));
  // A child that runs past the movie atom has ended its children there: the movie is what was read before it.
  if (reading.form == Form::kUnknown) return Error::kInvalidMovieData;

  MovieRecord& record = **movie;
  // In the other forms the nested read or the paste has dealt with the ID already, and the value
  // here is still 0.
  if (reading.form == Form::kPlain) record.header.nextTrackID = reading.nextTrackID;
  // This must follow the line above, which would otherwise put the stored ID over the new count.
  NumberTracksIfNameless(record);
  // Only now, since an edit makes the movie as long as the tracks that it has at that moment.
  TRY(VisitTracks(movie, SupplyDefaultEdit));
  record.needsRedraw = true;
  // A stored rate of 0 is taken to mean normal speed, 1.0 in fixed point.
  if (record.header.preferredRate == 0) record.header.preferredRate = kFixedOne;
  SetMovieVolume(movie, record.header.preferredVolume);
  return Error::kNone;
}

}  // namespace hvml::media
