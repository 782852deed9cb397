/*
 * Opens movies from files, forks, resources, handles, read routines and data references. The
 * public functions run a helper inside DeliverMovie, which clears the caller's movie before
 * anything else. Stored atoms end up in FromStream, which loads the movie and finishes it; those
 * that are read in parts pass through FromSource, often by way of an AtomRun that knows where the
 * movie atom starts. Files and data references in which no stored movie is found go to an
 * importer. Requests, runs and sources only borrow the handles and file numbers that they point
 * to, so these must live until the load is over.
 */
#include "media/storage/opening.h"

#include "media/atom_streams/read_sources.h"
#include "media/files/aliases.h"
#include "media/files/data_forks.h"
#include "media/files/movie_files.h"
#include "media/files/open_files.h"
#include "media/format/atom_types.h"
#include "media/layer/globals.h"
#include "media/layer/utilities.h"
#include "media/loading/data_handler_choice.h"
#include "media/loading/finishing.h"
#include "media/records/movies.h"
#include "media/storage/importing.h"

namespace hvml::media {
namespace {

// Given as an offset, this asks for the place where the fork's mark stands.
constexpr int32_t kAtMark = -1;
/// What a caller learns in place of a resource ID when the movie was imported.
constexpr int16_t kImportedMovie = 0;

/// What the caller wants of the movie, wherever its atom lies.
struct Request {
  uint16_t flags;
  Flag* changed;
  Handle movieFile = nullptr;
  FourCc movieFileType = kAliasDataReference;

  // The type is not carried over but goes back to that of an alias, which is what the new
  // reference is.
  Request InFile(Handle alias) const { return {flags, changed, alias}; }
};

/// Runs `open`, and hands the movie or null to a caller of the library.
Error DeliverMovie(Movie* movie, auto open) {
  // Without a place for the movie, `open` is not run at all. Otherwise the caller sees null unless
  // everything succeeds.
  if (!movie) return Error::kBadParameter;
  *movie = nullptr;
  *movie = TRY(Result<OwnedMovie>(open())).Take();
  return Error::kNone;
}

Result<OwnedMovie> FromStream(AtomReadStream* stream, const Request& request) {
  OwnedMovie movie;
  TRY(NewMovieFromStoredData(stream, movie.Out(), request.flags, request.changed, request.movieFile,
                             request.movieFileType));
  // FinishMovieLoad gets the address of the handle and may change it. The movie is therefore
  // released for the call, and a new owner takes whatever is there afterwards.
  Movie finished = movie.Take();
  TRY(FinishMovieLoad(&finished, request.flags));
  return OwnedMovie(finished);
}

Result<OwnedMovie> FromHandle(Handle atom, const Request& request) {
  // The stream reads straight from the block of the handle, which must not move meanwhile.
  const HandleLock lock(atom);
  AtomReadStream stream = StreamOverHandle(atom);
  return FromStream(&stream, request);
}

Result<OwnedMovie> FromSource(const AtomSource& source, const Request& request) {
  MediaProcessRecord* process = CurrentProcessRecord();
  if (!process) return Error::kMoviesNotStarted;
  // Kept for the second try below, which must not leave behind an error that only the first one
  // caused.
  const Error stickyError = process->stickyError;

  SourceStream stream(source);
  TRY(stream.Open());
  Result<OwnedMovie> movie = FromStream(stream.Get(), request);
  // Only a lack of memory is worth a second try, and only if the stream held the whole atom. A
  // stream that already worked through a window would fail in the same way.
  if (movie.error() != Error::kOutOfMemory || !stream.HoldsWholeAtom()) return movie;

  // The room that the atom took may be just what was missing.
  GetAndClearMediaError();
  // An error that was there before the first try is put back, and the one from that try is gone.
  process->stickyError = stickyError;
  TRY(stream.OpenWindow());
  return FromStream(stream.Get(), request);
}

// Runs of top-level atoms.

/// Bytes that can be read at any offset, seen from `base` on.
struct AtomRun {
  MovieReadRoutine* read;
  void* refCon;
  int32_t base = 0;

  static Error ReadFromBase(int32_t offset, int32_t count, void* destination, void* self) {
    const AtomRun& run = *static_cast<AtomRun*>(self);
    // The sum is made in 64 bits, since base 2,000,000,000 and offset 200,000,000 together no
    // longer fit into 32.
    if (int64_t{run.base} + offset + count > INT32_MAX) return Error::kInvalidMovieData;
    return run.read(run.base + offset, count, destination, run.refCon);
  }

  Result<AtomHeader> Header() {
    uint8_t stored[kAtomHeaderBytes];
    TRY(read(base, sizeof stored, stored, refCon));
    ByteReader fields(stored);
    const AtomHeader header = {fields.I32(), fields.FourCc()};
    // An atom shorter than its own header would keep SeekMovie from moving on: with a size of 0 it
    // would read the same header forever. The upper limit keeps the base from overflowing when the
    // size is added to it.
    const bool isSound =
        std::cmp_greater_equal(header.size, kAtomHeaderBytes) && int64_t{base} + header.size <= INT32_MAX;
    if (!isSound) return Error::kNotAMovieFile;
    return header;
  }

  /// Moves the base to the first movie.
  Error SeekMovie() {
    // With atoms of 8 and 5000 bytes in front of the movie, a base of 0 ends at 5008. Without a
    // movie, the loop ends with the error of the read behind the last atom, which callers
    // translate.
    for (AtomHeader header = TRY(Header()); header.type != kMovieAtom; header = TRY(Header())) base += header.size;
    return Error::kNone;
  }

  // The source points to this run and counts its offsets from the base, so the run must neither go
  // away nor move its base while the source is in use.
  AtomSource Source(int32_t size) { return {ReadFromBase, this, size}; }
};

// The run keeps the address of `fork`, so that variable has to outlive it.
AtomRun RunInFork(FileRefNum& fork, int32_t base) {
  const auto read = [](int32_t offset, int32_t count, void* destination, void* refCon) {
    return ReadOpenMovieFile(*static_cast<FileRefNum*>(refCon), &count, destination, offset, nullptr);
  };
  return {read, &fork, base};
}

Error ReadThroughDataHandler(int32_t offset, int32_t count, void* destination, void* refCon) {
  const ComponentInstance dataHandler = *static_cast<ComponentInstance*>(refCon);
  return data_handler::ScheduleRead(dataHandler, destination, offset, count, nullptr, nullptr, nullptr);
}

/// The movie that starts at the run's base.
Result<OwnedMovie> FromRun(AtomRun run, const Request& request) {
  // The run was passed by value, and the source below points to this copy, which lives until the
  // movie is loaded. Nothing is searched here: the atom at the base must be the movie.
  const AtomHeader header = TRY(run.Header());
  if (header.type != kMovieAtom) return Error::kNotAMovieFile;
  return FromSource(run.Source(header.size), request);
}

// Files.

Result<OwnedMovie> FromDataFork(const FileSpec& spec, const Request& request) {
  const OwnedHandle alias = TRY(AliasOf(spec));
  OwnedMovieFile file;
  TRY(OpenMovieFileCore(alias.Get(), kPermissionRead, file.Out(), 0));
  FileRefNum fork = file.Get();
  AtomRun run = RunInFork(fork, 0);
  const Error search = run.SeekMovie();
  // Reaching the end means that the fork has no movie in it. Other errors of the search are passed
  // on as they are.
  TRY(search == Error::kEndOfFile ? Error::kNotAMovieFile : search);
  return FromRun(run, request.InFile(alias.Get()));
}

/// Not loaded, unless it was already. ID 0 asks for the first, and gives null if there is none.
Result<Handle> FindMovieResource(FileRefNum file, int16_t id) {
  const CurrentResourceFileScope current(file);
  // If the file could not be made the current one, the search would look in the wrong place.
  TRY(LastResourceError());
  // The data may be large, and FromResource can read it in parts when it is not in memory.
  const ResourceAutoLoadScope withoutLoading(false);
  if (id == 0) return ResourceAtIndexInCurrentFile(kMovieResourceType, 1);

  const Handle resource = ResourceByTypeAndIdInCurrentFile(kMovieResourceType, id);
  TRY(LastResourceError());
  if (!resource) return Error::kResourceNotFound;
  return resource;
}

Result<OwnedMovie> FromResource(Handle resource, const Request& request) {
  // Data in memory is used as it stands. A compressed resource has to be loaded whole, since
  // offsets into its stored bytes are not offsets into the atom. Any other resource is read from
  // the file in parts.
  if (resource.Data() || (ResourceAttributesOfHandle(resource) & kResourceCompressed)) {
    LoadResourceDataForHandle(resource);
    TRY(LastResourceError());
    return FromHandle(resource, request);
  }
  const auto read = [](int32_t offset, int32_t count, void* destination, void* refCon) {
    ReadResourceDataPart(*static_cast<Handle*>(refCon), offset, destination, count);
    return LastResourceError();
  };
  return FromSource({read, &resource, ResourceDataSize(resource)}, request);
}

Result<OwnedMovie> FromFile(FileRefNum file, int16_t* resourceId, PString* name, const Request& request) {
  FileSpec spec = {};
  TRY(FileSpecFromRefNum(file, &spec));
  const int16_t wanted = resourceId ? *resourceId : 0;
  // An ID of 0, or no place for an ID, takes the first movie resource, and the data fork is tried
  // if there is none. A particular ID that is not found is an error, and the data fork is not
  // looked at.
  if (wanted != kMovieInDataFork && !IsDataForkRefNum(file)) {
    if (const Owned<Handle, FreeResourceHandle> resource(TRY(FindMovieResource(file, wanted))); resource) {
      ResourceIdTypeNameOfHandle(resource.Get(), resourceId, nullptr, name);
      const OwnedHandle alias = TRY(AliasOf(spec));
      return FromResource(resource.Get(), request.InFile(alias.Get()));
    }
  }

  // Only a resource has a name, so the caller gets an empty one for a movie from anywhere else.
  if (name) name->Assign({});
  Result<OwnedMovie> movie = FromDataFork(spec, request);
  const bool isStored = static_cast<bool>(movie);
  // Any failure of the data fork leads here, not only the lack of a movie, and the importer's
  // error then takes the place of the first one.
  if (!isStored) movie = ImportFile(spec, request.flags);
  if (movie) Deliver(resourceId, isStored ? kMovieInDataFork : kImportedMovie);
  return movie;
}

// Data references.

Result<OwnedMovie> FromAlias(Handle alias, int16_t* resourceId, const Request& request) {
  OwnedMovieFile file;
  TRY(OpenMovieFileByAlias(alias, file.Out(), kPermissionRead));
  return FromFile(file.Get(), resourceId, nullptr, request);
}

Result<OwnedMovie> FromDataHandler(ComponentInstance dataHandler, int16_t* resourceId, const Request& request) {
  data_handler::OpenForReading(dataHandler);
  AtomRun run = {ReadThroughDataHandler, &dataHandler};
  Error search = run.SeekMovie();
  // A movie atom that is found but cannot be loaded is an error of its own and is not offered to
  // an importer.
  if (!Failed(search)) return FromRun(run, request);
  // As in a data fork, atoms that run to the end without a movie mean that there is none.
  if (search == Error::kEndOfFile) search = Error::kNotAMovieFile;

  Result<OwnedMovie> movie = ImportData(dataHandler, request.movieFile, request.movieFileType, request.flags);
  // When no importer takes the data, the error of the search says more. A failed read, for
  // example, is reported as such.
  if (movie.error() == Error::kNotAMovieFile) return search;
  if (movie) Deliver(resourceId, kImportedMovie);
  return movie;
}

Result<OwnedMovie> FromDataRef(Handle reference, FourCc type, int16_t* resourceId, uint16_t flags) {
  if (!reference || type == 0) return Error::kBadParameter;
  const OwnedInstance dataHandler = TRY(OpenDataHandler(reference, type, kDataCanRead));
  OwnedMovie movie;
  const Error answer = data_handler::GetMovieFromTarget(dataHandler.Get(), movie.Out(), resourceId);
  // A handler may supply the movie itself. Only one that does not know the call lets the search go
  // on; any other answer is final, and success without a movie counts as finding none.
  if (answer != Error::kBadSelector) {
    TRY(answer);
    if (!movie) return Error::kNotAMovieFile;
    return movie;
  }

  const Request request = {flags, nullptr, reference, type};
  // An alias leads to a file, where the movie may be a resource. The data handler's run of atoms
  // would not find it there, so the file is opened instead.
  if (type == kAliasDataReference) return FromAlias(reference, resourceId, request);
  return FromDataHandler(dataHandler.Get(), resourceId, request);
}

}  // namespace

Error NewMovieFromFile(Movie* movie, FileRefNum file, int16_t* resourceId, PString* name, uint16_t flags,
                       Flag* changed) {
  const CurrentResourceFileScope current;
  return DeliverMovie(movie, [&] { return FromFile(file, resourceId, name, {flags, changed}); });
}

Error NewMovieFromDataFork(Movie* movie, const FileSpec* spec, uint16_t flags, Flag* changed) {
  return DeliverMovie(movie, [&] { return spec ? FromDataFork(*spec, {flags, changed}) : Error::kBadParameter; });
}

Error NewMovieFromDataForkOffset(Movie* movie, FileRefNum fork, int32_t offset, uint16_t flags, Flag* changed) {
  return DeliverMovie(movie, [&]() -> Result<OwnedMovie> {
    if (offset == kAtMark) TRY(ForkMarkByRefNum(fork, &offset));
    const OwnedHandle alias = TRY(AliasOfOpenFile(fork));
    // The movie atom must start exactly at the offset, since FromRun does not search for it.
    return FromRun(RunInFork(fork, offset), {flags, changed, alias.Get()});
  });
}

Error NewMovieFromDataForkStream(Movie* movie, Handle alias, FileRefNum fork, int32_t offset, int32_t size,
                                 uint16_t flags, Flag* changed) {
  // The caller gives the size, so no atom header is read or checked before the load, unlike with a
  // bare offset.
  AtomRun run = RunInFork(fork, offset);
  return DeliverMovie(movie, [&] { return FromSource(run.Source(size), {flags, changed, alias}); });
}

Error NewMovieFromHandle(Movie* movie, Handle atom, uint16_t flags, Flag* changed) {
  return DeliverMovie(movie, [&] {
    OwnedHandle alias;
    // A handle that is a resource belongs to a file, which becomes the movie's own. For other
    // handles the alias stays null.
    if (atom && (GetHandleState(atom) & kHandleResource)) NewFileAlias(OwningResourceFileOfHandle(atom), alias.Out());
    return FromHandle(atom, {flags, changed, alias.Get()});
  });
}

Error NewMovieFromReadRoutine(Movie* movie, uint16_t flags, Flag* changed, MovieReadRoutine* routine, void* refCon,
                              Handle movieFile, FourCc movieFileType) {
  // A type of 0 stands for an alias.
  const Request request = {flags, changed, movieFile, movieFileType != 0 ? movieFileType : kAliasDataReference};
  // The run starts at offset 0 of the routine, and the movie atom must be the first thing there.
  return DeliverMovie(movie, [&] { return routine ? FromRun({routine, refCon}, request) : Error::kBadParameter; });
}

Error NewMovieFromDataRef(Movie* movie, uint16_t flags, int16_t* resourceId, Handle reference, FourCc type) {
  const CurrentResourceFileScope current;
  return DeliverMovie(movie, [&] { return FromDataRef(reference, type, resourceId, flags); });
}

}  // namespace hvml::media
