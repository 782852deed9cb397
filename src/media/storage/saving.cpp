/*
 * Stores a movie, as one atom, in a handle, a data fork or a resource, and removes movie
 * resources. Adding and updating build the whole atom in memory first; then AtomFile finds it a
 * place among the atoms of the fork, or ChangeResourceFile runs the resource calls on the right
 * file. A resource ID of kMovieInDataFork is what sends a save to the fork. WriteMovieToDataFork
 * goes another way and writes through a buffered stream at an offset that the caller picks.
 */
#include "media/storage/saving.h"

#include <ranges>

#include "hvml/data_handlers.h"
#include "media/atom_streams/writing.h"
#include "media/files/aliases.h"
#include "media/files/data_forks.h"
#include "media/files/open_files.h"
#include "media/format/atom_types.h"
#include "media/layer/utilities.h"
#include "media/records/movies.h"
#include "media/storage/movie_writer.h"
#include "support/checked.h"

namespace hvml::media {
namespace {

constexpr int16_t kFirstMovieResourceId = 128;
constexpr PString kNoName = {};

// The data fork.

struct PlacedAtom {
  int32_t offset;
  AtomHeader header;

  int32_t End() const { return offset + header.size; }
  // A skip atom does not count, so the stretch that Replace marks with kSkipAtom is not picked as
  // space by a later Replace.
  bool IsReusable() const { return header.type == kMovieAtom || header.type == kFreeAtom; }
};

/// The data fork of a movie file, as a run of atoms.
class AtomFile {
 public:
  /// `file` is either fork.
  static Result<AtomFile> Open(FileRefNum file, Handle alias) {
    AtomFile opened;
    // A data fork passed in is used as it is and stays the caller's. For a resource fork the data
    // fork is opened here, and ownPath_ holds that path for as long as the object lives.
    if (!IsDataForkRefNum(file)) TRY(OpenMovieFileCore(alias, kPermissionReadWrite, opened.ownPath_.Out(), 0));
    opened.fork_ = opened.ownPath_ ? opened.ownPath_.Get() : file;
    if (!IsWritableRefNum(opened.fork_)) return Error::kPermissionDenied;
    TRY(GetOpenMovieFileSize(opened.fork_, &opened.size_));
    TRY(opened.ListAtoms());
    return opened;
  }

  Error Add(ByteView movie) { return Append(movie, EndOfAtoms()); }

  /// Makes `movie` the first movie of the fork. The earlier ones are retired only once it is written.
  Error Replace(ByteView movie) {
    // First fit: the earliest movie or free atom that can take the new movie is written over, and
    // movies in front of it are then freed so that none comes before it.
    for (const PlacedAtom& atom : atoms_) {
      if (!atom.IsReusable() || !FitsInSpace(movie.size(), atom.header.size)) continue;
      TRY(Overwrite(atom, movie));
      return RetireMoviesBefore(atom.offset);
    }

    // The base of a reverse iterator lies one past the element found, so the last reusable atom is
    // std::prev(last), and begin() means there is none.
    const auto last = std::ranges::find_if(atoms_ | std::views::reverse, &PlacedAtom::IsReusable).base();
    if (last == atoms_.begin()) return Add(movie);
    const int32_t skipped = std::prev(last)->offset;
    // With the last reusable atom at 1000 and a fork of 1600 bytes, the movie goes to 1600 and a
    // skip header of 600 bytes to 1000. Writing at size_ rather than at EndOfAtoms() makes that
    // skip atom end exactly where the movie starts. Atoms between the two places are absorbed into
    // it, their bytes left as they were.
    TRY(Append(movie, size_));
    TRY(WriteHeader(skipped, size_ - skipped, kSkipAtom));
    return RetireMoviesBefore(skipped);
  }

 private:
  Error ListAtoms() {
    for (int32_t next = 0;;) {
      // The offset is kept before the call, which moves `next` on to the following atom. Running
      // into the end of the file is how the list normally ends.
      PlacedAtom atom = {.offset = next};
      const Error error = ReadFileAtomHeaderAt(fork_, &next, &atom.header);
      if (Failed(error)) return error == Error::kEndOfFile ? Error::kNone : error;
      if (!atoms_.Push(atom)) return Error::kOutOfMemory;
    }
  }

  int32_t EndOfAtoms() const { return atoms_.empty() ? 0 : atoms_.back().End(); }

  Error Write(int32_t offset, ByteView bytes) const {
    // Each write is flushed before the next begins, so the new movie goes out ahead of the headers
    // that retire the old ones.
    TRY(WriteOpenMovieFile(fork_, bytes.size(), bytes.data(), offset, nullptr));
    return FlushOpenMovieFile(fork_);
  }

  Error WriteHeader(int32_t offset, int32_t size, FourCc type) const {
    return Write(offset, StoredAtomHeader(size, type));
  }

  Error Append(ByteView movie, int32_t offset) const {
    const Error error = Write(offset, movie);
    // Cuts off whatever part of the movie extended the fork; the caller gets the error of the
    // write, not of this call.
    if (Failed(error)) SetOpenMovieFileSize(fork_, size_);
    return error;
  }

  Error Overwrite(const PlacedAtom& atom, ByteView movie) const {
    TRY(Write(atom.offset, movie));
    // A movie of 500 bytes in an atom of 600 leaves 100, which become a free atom at offset + 500.
    // FitsInSpace has ruled out a remainder too small for a header.
    const int32_t spare = atom.header.size - movie.size();
    return spare > 0 ? WriteHeader(atom.End() - spare, spare, kFreeAtom) : Error::kNone;
  }

  Error RetireMoviesBefore(int32_t offset) const {
    for (const auto& [start, header] : atoms_) {
      if (start < offset && header.type == kMovieAtom) TRY(WriteHeader(start, header.size, kFreeAtom));
    }
    return Error::kNone;
  }

  OwnedMovieFile ownPath_;
  FileRefNum fork_ = 0;
  int32_t size_ = 0;
  // Listed once by Open. Writes update neither this list nor size_, so an AtomFile is good for one
  // Add or Replace.
  Buffer<PlacedAtom> atoms_;
};

Error SaveInDataFork(Movie movie, FileRefNum file, Handle alias, Error (AtomFile::*store)(ByteView)) {
  AtomFile fork = TRY(AtomFile::Open(file, alias));
  const OwnedHandle atom = TRY(MakeMovieAtom(movie, alias));
  return (fork.*store)(BytesOf(atom.Get()));
}

// Resources.

/// Runs `change` with the file current and resources left unloaded.
Error ChangeResourceFile(FileRefNum file, auto change) {
  const CurrentResourceFileScope current(file);
  TRY(LastResourceError());
  if (!IsWritableRefNum(file)) return Error::kPermissionDenied;
  // Looking up a resource then need not read its data, which matters when FirstFreeResourceId
  // probes one movie after another.
  const ResourceAutoLoadScope withoutLoading(false);
  return change();
}

Result<Handle> MovieResource(int16_t id, Error ifMissing) {
  const Handle resource = ResourceByTypeAndIdInCurrentFile(kMovieResourceType, id);
  TRY(LastResourceError());
  if (!resource) return ifMissing;
  return resource;
}

// With 128 and 129 taken the result is 130. The bound keeps the increment from overflowing
// int16_t.
int16_t FirstFreeResourceId() {
  int16_t id = kFirstMovieResourceId;
  while (id < INT16_MAX && ResourceByTypeAndIdInCurrentFile(kMovieResourceType, id)) ++id;
  return id;
}

Error WriteBack(FileRefNum file) {
  WriteBackResourceFileByRefNum(file);
  return LastResourceError();
}

Error AddResource(FileRefNum file, OwnedHandle atom, int16_t* resourceId, const PString* name) {
  // An ID of zero, or no pointer at all, asks for the first free one; other values are used as
  // given.
  const int16_t id = resourceId && *resourceId != 0 ? *resourceId : FirstFreeResourceId();
  AddHandleAsResource(atom.Get(), kMovieResourceType, id, name ? name : &kNoName);
  TRY(LastResourceError());
  if (const Error error = WriteBack(file); Failed(error)) {
    // Once added, the handle belongs to the resource file. Removing it gives it back to `atom`,
    // which disposes of it; after a success `atom` gives it up instead.
    RemoveResourceFromFile(atom.Get());
    return error;
  }
  FreeResourceHandle(atom.Take());
  Deliver(resourceId, id);
  return Error::kNone;
}

Error ReplaceResource(FileRefNum file, Handle atom, int16_t id, const PString* name) {
  const Owned<Handle, FreeResourceHandle> resource(TRY(MovieResource(id, Error::kOutOfMemory)));
  TRY(CopyHandleContents(atom, resource.Get()));
  MarkResourceChanged(resource.Get());
  TRY(LastResourceError());
  SetResourceIdAndName(resource.Get(), id, name ? name : &kNoName);
  return WriteBack(file);
}

}  // namespace

// Size 500 fits a space of 500, or of 508 and more with 8-byte headers, but not 503. The sum is
// made in 64 bits so that it cannot overflow.
bool FitsInSpace(int64_t size, int64_t space) { return space == size || space >= size + int64_t{kAtomHeaderBytes}; }

Error FlattenMovieToHandle(Movie movie, Handle handle) {
  if (!handle) return Error::kBadParameter;
  const OwnedHandle atom = TRY(MakeMovieAtom(movie, nullptr));
  return CopyHandleContents(atom.Get(), handle);
}

Error WriteMovieToDataFork(Movie movie, FileRefNum fork, int32_t offset, int32_t maximumSize) {
  if (offset < 0 || maximumSize < 0) return Error::kBadParameter;
  const OwnedHandle alias = TRY(AliasOfOpenFile(fork));
  AtomWriteStream stream = {.targetReference = alias.Get(), .fileRefNum = fork, .baseOffset = offset};
  // The limit is a position in the fork, not a length. An offset of 2,000,000,000 with a maximum
  // of 1,000,000,000 saturates at 2,147,483,647; a maximum of zero sets no limit.
  if (maximumSize != 0) stream.limit = Saturate<int32_t>(int64_t{offset} + maximumSize);
  TRY(OpenAtomWriteStream(&stream, false, true));
  const OwnedHandle buffer(stream.buffer);
  TRY(WriteMovieAtom(movie, &stream));
  return FlushAtomWriteStream(&stream);
}

Error AddMovieResource(Movie movie, FileRefNum file, int16_t* resourceId, const PString* name) {
  const OwnedHandle alias = TRY(AliasOfOpenFile(file));
  // Tested before the fork check below, which would refuse a data fork for any other ID.
  if (resourceId && *resourceId == kMovieInDataFork) return SaveInDataFork(movie, file, alias.Get(), &AtomFile::Add);
  if (IsDataForkRefNum(file)) return Error::kCannotAddResource;

  OwnedHandle atom = TRY(MakeMovieAtom(movie, alias.Get()));
  TRY(ChangeResourceFile(file, [&] { return AddResource(file, std::move(atom), resourceId, name); }));
  ClearMovieChanged(movie);
  return SetMovieDefaultDataRef(movie, alias.Get(), kAliasDataReference);
}

Error UpdateMovieResource(Movie movie, FileRefNum file, int16_t resourceId, const PString* name) {
  const OwnedHandle alias = TRY(AliasOfOpenFile(file));
  if (resourceId == kMovieInDataFork) {
    TRY(SaveInDataFork(movie, file, alias.Get(), &AtomFile::Replace));
  } else {
    const OwnedHandle atom = TRY(MakeMovieAtom(movie, alias.Get()));
    TRY(ChangeResourceFile(file, [&] { return ReplaceResource(file, atom.Get(), resourceId, name); }));
  }
  // Reached only when the movie is stored, so a failed save leaves it marked as changed.
  ClearMovieChanged(movie);
  return Error::kNone;
}

Error RemoveMovieResource(FileRefNum file, int16_t resourceId) {
  return ChangeResourceFile(file, [&] {
    const Handle resource = TRY(MovieResource(resourceId, Error::kResourceNotFound));
    // Removal detaches the handle from the file without disposing of it, hence the release that
    // follows.
    RemoveResourceFromFile(resource);
    TRY(LastResourceError());
    ReleaseHandle(resource);
    return WriteBack(file);
  });
}

}  // namespace hvml::media
