/*
 * Copies a movie together with its samples into one destination. Settings travel in a Job: an
 * empty movie gets tracks like those of the source, then their references, samples and settings,
 * while a Destination lays out the bytes around the media data. If the movie's atom is to lie in
 * front, a rehearsal of the same copy first estimates how much room to leave. Failure cuts the
 * destination back, and a file being replaced is held aside until the outcome is known.
 */
#include "media/storage/flattening.h"

#include <optional>
#include <string>

#include "hvml/files.h"
#include "hvml/media_handlers.h"
#include "media/editing/progress.h"
#include "media/edits/track_edits.h"
#include "media/files/aliases.h"
#include "media/files/movie_files.h"
#include "media/files/open_files.h"
#include "media/format/atom_types.h"
#include "media/layer/utilities.h"
#include "media/layout/alternates.h"
#include "media/layout/drawing_order.h"
#include "media/loading/data_handler_choice.h"
#include "media/playback/control.h"
#include "media/playback/settings.h"
#include "media/records/media.h"
#include "media/records/movies.h"
#include "media/storage/compressed_movies.h"
#include "media/storage/interleaving.h"
#include "media/storage/movie_writer.h"
#include "media/storage/saving.h"
#include "support/checked.h"

namespace hvml::media {
namespace {

/// By how much a track's atom may outgrow the estimate.
constexpr int32_t kSpareBytesPerTrack = 50;

// Owns nothing: the movie and the reference must outlive the flattening that uses them.
struct Job {
  Movie source;
  uint32_t flags;
  Handle reference;  ///< Of the destination.
  FourCc referenceType;
};

// The copy.

void CopyIdentity(const TrackRecord& from, TrackRecord& to) {
  to.header.versionAndFlags = from.header.versionAndFlags;
  to.header.creationTime = from.header.creationTime;
  // CopyReferences finds the copied tracks by the IDs of their sources, so these must match.
  to.header.trackID = from.header.trackID;
  to.header.reserved = from.header.reserved;
  to.header.layer = from.header.layer;
  to.header.alternateGroup = from.header.alternateGroup;
  to.loadSettings = from.loadSettings;
}

// Each pair ties a source track to its copy, in the order of the source's list. Disabled tracks
// are left out on request, and tracks without a media handler in any case.
Result<Buffer<TrackCopy>> AddTracks(const Job& job, Movie copy) {
  Buffer<TrackCopy> tracks;
  for (const Track source : (*job.source)->tracks) {
    if ((job.flags & kFlattenEnabledTracksOnly) && !(*source)->IsEnabled()) continue;
    if (HandlerOf(source) == ComponentId::kNone) continue;
    Track added = nullptr;
    TRY(hvml::AddTrackLike.KeepingError(source, copy, job.reference, job.referenceType, &added));
    CopyIdentity(**source, **added);
    if (!tracks.Push({source, added})) return Error::kOutOfMemory;
  }
  // Has to follow the loop, as CopyIdentity changes the layers and alternate groups that these two
  // work from.
  RebuildMovieDrawingOrder(copy);
  CountAlternateGroups(copy);
  return tracks;
}

/// The copies have the IDs of their sources. A reference to a track that was left out becomes a vacant place.
Error CopyReferences(const TrackCopy& track) {
  // Needs the complete set of copied tracks, since a reference may point to a track later in the
  // list. With track 5 left out, the IDs 2, 5, 7 become 2, 0, 7, so the others keep their index.
  const TrackReferences& from = (*track.source)->references;
  const Movie movie = (*track.destination)->movie;
  for (FourCc type = from.NextType(0); type != 0; type = from.NextType(type)) {
    size_t index = 0;
    for (const int32_t id : from.Ids(type)) {
      TRY((*track.destination)->references.Set(type, index++, FindTrackByID(movie, id) ? id : 0));
    }
    (*movie)->trackListChanged = true;
  }
  return Error::kNone;
}

// Gives the progress display its total. The sum is kept in 64 bits and limited at the end, so
// large movies do not wrap round to a negative size.
int32_t DataSizeOf(std::span<const TrackCopy> tracks) {
  int64_t size = 0;
  for (const TrackCopy& track : tracks) {
    size += hvml::TrackRangeDataSize.KeepingError(track.source, 0, (*track.source)->header.duration);
  }
  return Saturate<int32_t>(size);
}

/// Half a second of the movie, times the factor in the flags.
int64_t InterleaveStep(const Job& job) {
  // A factor of 0 counts as 1. At a time scale of 600, that gives a step of 300 units, and a
  // factor of 4 gives 1200.
  const int64_t factor = std::max<uint32_t>(job.flags >> kFlattenStepFactorShift, 1);
  const int64_t halfSecond = (*job.source)->header.timeScale / 2;
  // A time scale of 1 halves to 0 in whole numbers; the minimum of 1 keeps the step from being
  // empty.
  return std::max<int64_t>(halfSecond * factor, 1);
}

Error CopySamples(const Job& job, std::span<TrackCopy> tracks, CopyMode mode) {
  for (const TrackCopy& track : tracks) {
    HoldTrackEditNotifications(track.source);
    HoldTrackEditNotifications(track.destination);
  }
  // Runs on every way out, including failure, so that each hold taken above is matched by one
  // release. The edits are compacted while notifications are still held.
  const ScopeExit release([&] {
    ReleaseEditCaches(job.source);
    for (const TrackCopy& track : tracks) {
      CompactTrackEdits(track.destination);
      ReleaseTrackEditNotifications(track.source);
      ReleaseTrackEditNotifications(track.destination);
    }
  });
  // A single track has nothing to be interleaved with.
  if (tracks.size() < 2 || (job.flags & kFlattenWithoutInterleaving)) return CopyTrackByTrack(tracks, mode);
  return CopyInterleaved(job.source, tracks, InterleaveStep(job), mode);
}

Error CopySettings(Movie source, Movie copy) {
  TRY(CopyMovieSettings(source, copy));
  const MovieHeader& from = (*source)->header;
  MovieHeader& to = (*copy)->header;
  to.selectionTime = from.selectionTime;
  to.selectionDuration = from.selectionDuration;
  to.posterTime = from.posterTime;
  to.previewTime = from.previewTime;
  to.previewDuration = from.previewDuration;
  // The tracks keep their old IDs, so the counter comes along too; otherwise a track added later
  // could be given an ID already in use.
  to.nextTrackID = from.nextTrackID;
  return Error::kNone;
}

// Both modes build the same tracks, references and settings, which is what lets a rehearsal stand
// in for the real copy when its atom is measured. Any failure disposes of the unfinished copy
// through its owner.
Result<OwnedMovie> CopyMovie(const Job& job, CopyMode mode) {
  OwnedMovie copy = TRY(MakeEmptyMovie(0));
  TRY(SetMovieTimeScale(copy.Get(), (*job.source)->header.timeScale));
  TRY(SetMovieDefaultDataRef(copy.Get(), job.reference, job.referenceType));
  Buffer<TrackCopy> tracks = TRY(AddTracks(job, copy.Get()));
  for (const TrackCopy& track : tracks) TRY(CopyReferences(track));

  if (mode == CopyMode::kRehearsal) {
    TRY(CopySamples(job, tracks, mode));
  } else {
    // Only the real copy reports progress and opens the media for editing. Editing must begin
    // before the first sample is added and end before the atom is made.
    const ProgressScope progress(job.source, kOperationFlatten, [&] { return DataSizeOf(tracks); });
    TRY(VisitMedia(copy.Get(), BeginMediaEditing));
    TRY(CopySamples(job, tracks, mode));
    TRY(VisitMedia(copy.Get(), EndMediaEditing));
  }
  TRY(CopySettings(job.source, copy.Get()));
  return copy;
}

Result<OwnedHandle> StoredFormOf(Movie copy, Handle movieFile, uint32_t flags) {
  OwnedHandle atom = TRY(MakeMovieAtom(copy, movieFile));
  // Applies to the rehearsal as well, so the estimate is of the compressed size when the stored
  // movie will be compressed.
  if (flags & kFlattenCompressingMovie) TRY(CompressMovieAtomHandle(atom.Get()));
  return atom;
}

// Making room for the movie in front of its data.

/// Makes the references as short as those to the movie's own file are when stored.
Error EmptyDataReferences(Media media) {
  const OwnedHandle nothing(AllocateHandle(0));
  int16_t count = 0;
  TRY(TellHandler(media, media_handler::CountDataReferences, &count));
  // Data references are numbered from 1. Each becomes an empty alias marked as the movie's own
  // file, so that the destination's alias does not swell the estimate.
  for (int index = 1; index <= count; ++index) {
    media_handler::SetDataReference(HandlerOf(media), index, nothing.Get(), kAliasDataReference);
    TRY(media_handler::SetDataReferenceAttributes(HandlerOf(media), index, kDataReferenceIsSelf));
  }
  return Error::kNone;
}

Result<int32_t> EstimateMovieSize(const Job& job) {
  // Keeps the source's progress routine from being called during the rehearsal; the scope puts it
  // back on return.
  const ScopedValue quietly((*job.source)->progress.routine, nullptr);
  const OwnedMovie rehearsal = TRY(CopyMovie(job, CopyMode::kRehearsal));
  SetMovieActive(rehearsal.Get(), false);
  TRY(VisitMedia(rehearsal.Get(), EmptyDataReferences));
  const OwnedHandle atom = TRY(StoredFormOf(rehearsal.Get(), nullptr, job.flags));
  // An atom of 2,000 bytes with three tracks reserves 2,150, because the real data offsets and
  // tables may take more bytes than the rehearsed ones.
  const int64_t spare = int64_t{kSpareBytesPerTrack} * (*rehearsal.Get())->tracks.size();
  return Saturate<int32_t>(HandleLogicalSize(atom.Get()) + spare);
}

// The destination.

/// Behind whatever the destination holds already: the room for the movie, if any, and then the media data.
class Destination : Pinned {
 public:
  explicit Destination(OwnedInstance dataHandler) : dataHandler_(std::move(dataHandler)) {}

  // With 1,000 bytes already there and a room of 500, the reserved atom starts at 1,000 and the
  // media data's header at 1,500. That header's size of 0 means that the atom runs to the end of
  // the file, until Finish fills in the real one.
  Error Begin(int32_t room) {
    return WhileOpen([&] {
      start_ = TRY(Size());
      room_ = room;
      // Offsets are 32 bits wide, so a start, room and header that would together exceed them are
      // refused before anything is written.
      if (!CheckedAdd<int32_t>(*start_, int64_t{room} + kAtomHeaderBytes)) return Error::kDiskFull;
      if (room > 0) {
        TRY(WriteHeader(*start_, room, kMediaDataAtom));
        // Stretches the target over the whole room, of which only the header has been written so
        // far.
        TRY(data_handler::SetDataSize(dataHandler_.Get(), DataStart()));
      }
      return WriteHeader(DataStart(), 0, kMediaDataAtom);
    });
  }

  /// Ends the media data, and stores the movie's atom unless that is empty.
  Error Finish(ByteView movie) {
    return WhileOpen([&] {
      // Measured before the movie is written, so that a movie stored behind the data is not
      // counted as part of it.
      const int32_t end = TRY(Size());
      TRY(WriteHeader(DataStart(), end - DataStart(), kMediaDataAtom));
      const bool fitsInFront = FitsInSpace(movie.size(), room_);
      // In a room of 500, a movie of 420 bytes goes in front and leaves 80 spare. One that does
      // not fit goes behind the data, and all 500 are spare.
      const int32_t spare = fitsInFront ? room_ - movie.size() : room_;
      if (!movie.empty()) TRY(Write(fitsInFront ? *start_ : end, movie));
      // The spare part is the tail of the room, right before the media data. If the movie went
      // behind, this header replaces the one that Begin wrote at the start.
      return spare > 0 ? WriteHeader(DataStart() - spare, spare, kFreeAtom) : Error::kNone;
    });
  }

  void RollBack() {
    // Without a start, Begin never learned the size and wrote nothing. Otherwise, cutting back to
    // it drops all that was appended and keeps what the destination held before.
    if (start_) WhileOpen([&] { return data_handler::SetDataSize(dataHandler_.Get(), *start_); });
  }

 private:
  Error WhileOpen(auto write) {
    TRY(data_handler::OpenForWriting(dataHandler_.Get()));
    // The outcome is held back so that the handler is closed even after a failure. The first error
    // is the one reported.
    const Error outcome = write();
    const Error closed = data_handler::CloseForWriting(dataHandler_.Get());
    return Failed(outcome) ? outcome : closed;
  }

  // Valid only once Begin has set the start.
  int32_t DataStart() const { return *start_ + room_; }

  Result<int32_t> Size() const {
    int32_t size = 0;
    TRY(data_handler::GetDataSize(dataHandler_.Get(), &size));
    return size;
  }

  Error Write(int32_t offset, ByteView bytes) const {
    return data_handler::WriteAt(dataHandler_.Get(), bytes.data(), offset, bytes.size(), nullptr, nullptr);
  }

  Error WriteHeader(int32_t offset, int32_t size, FourCc type) const {
    return Write(offset, StoredAtomHeader(size, type));
  }

  OwnedInstance dataHandler_;
  std::optional<int32_t> start_;
  int32_t room_ = 0;
};

Result<OwnedMovie> CopyInto(Destination& destination, const Job& job, int32_t room) {
  TRY(destination.Begin(room));
  // The samples reach the destination through the copy's own data references, not through
  // `destination`, which is closed meanwhile. Finish learns how much arrived from the new size.
  OwnedMovie copy = TRY(CopyMovie(job, CopyMode::kData));
  OwnedHandle atom;
  if (job.flags & kFlattenIntoDataFork) {
    atom = TRY(StoredFormOf(copy.Get(), job.referenceType == kAliasDataReference ? job.reference : nullptr, job.flags));
  }
  // Unless the movie is to go into the data fork, the atom is empty here and only the media data
  // is completed.
  TRY(destination.Finish(BytesOf(atom.Get())));
  return copy;
}

Result<OwnedMovie> Flatten(const Job& job, FourCc creator, bool deleteExisting) {
  if (!job.reference) return Error::kBadParameter;
  const bool movieComesFirst =
      (job.flags & kFlattenIntoDataFork) && ((job.flags & kFlattenMovieFirst) || deleteExisting);
  // Estimated before the destination is opened, so a failed rehearsal writes nothing to it.
  const int32_t room = movieComesFirst ? TRY(EstimateMovieSize(job)) : 0;

  OwnedInstance dataHandler = TRY(OpenDataHandler(job.reference, job.referenceType, kDataCanRead | kDataCanWrite));
  const Error creation = data_handler::CreateTarget(dataHandler.Get(), creator, deleteExisting);
  // A data handler that does not support creating targets is accepted; any other error ends the
  // flattening.
  if (creation != Error::kBadSelector) TRY(creation);

  Destination destination(std::move(dataHandler));
  Result<OwnedMovie> copy = CopyInto(destination, job, room);
  if (!copy) destination.RollBack();
  return copy;
}

/// A file that a copy is to replace, moved out of its way until the copy is whole. If the copy fails, what it left is
/// deleted and the file comes back, so that a save that runs short of memory or room loses nothing.
class SetAside : Pinned {
 public:
  explicit SetAside(const FileSpec& file) : file_(file), aside_(file) {
    const std::string_view name = file.name.View();
    constexpr std::string_view kMark = "~";
    // A name too long to take the mark is not moved, and `moved_` stays false, which makes the
    // destructor do nothing.
    if (name.size() + kMark.size() > sizeof aside_.name.text) return;
    aside_.name.Assign(std::string(name) + std::string(kMark));
    // Where the name is taken or the file is open, it is replaced in place as before.
    moved_ = !Failed(RenameFileWithForks(&file_.name, file_.volume, &aside_.name));
  }

  ~SetAside() {
    if (!moved_) return;
    if (kept_) {
      DeleteFileBySpec(&aside_);
    } else {
      // The partial copy has to go first, since it occupies the name that the earlier file returns
      // to.
      DeleteFileBySpec(&file_);
      RenameFileWithForks(&aside_.name, aside_.volume, &file_.name);
    }
  }

  // Must be called once the copy has succeeded; without it, the destructor takes the copy for a
  // failure and restores the old file.
  void Keep() { kept_ = true; }

 private:
  FileSpec file_;
  FileSpec aside_;
  bool moved_ = false;
  bool kept_ = false;
};

Result<OwnedMovie> FlattenTo(const void* destination, Movie movie, uint32_t flags, FourCc creator,
                             uint32_t createFlags) {
  if (!destination) return Error::kBadParameter;
  const bool deleteExisting = createFlags & kCreateDeletingExisting;
  // The flag decides what the untyped pointer is: a FlattenDestination with it, a FileSpec
  // without.
  if (flags & kFlattenToDataReference) {
    const auto& [type, reference] = *static_cast<const FlattenDestination*>(destination);
    return Flatten({movie, flags, reference, type}, creator, deleteExisting);
  }

  const auto* file = static_cast<const FileSpec*>(destination);
  FileTypeInfo info;
  // Any answer other than "not found" counts as an existing file, so the cleanup below never
  // deletes a file that may have been there before.
  const bool exists = FileInfoBySpec(file, &info) != Error::kFileNotFound;
  if (!exists) flags |= kFlattenMovieFirst;
  OwnedHandle alias;
  TRY(NewAliasForFileSpec(file, alias.Out(), true));
  // Lives until the function returns, so its destructor acts after the outcome is known. When an
  // existing file is added to rather than replaced, nothing is set aside, and Destination's
  // rollback restores its length.
  std::optional<SetAside> earlier;
  if (exists && deleteExisting) earlier.emplace(*file);
  Result<OwnedMovie> copy = Flatten({movie, flags, alias.Get(), kAliasDataReference}, creator, deleteExisting);
  if (copy && earlier) earlier->Keep();
  // What a failure leaves of a new file is no movie, and would not open.
  if (!copy && !exists) DeleteFileBySpec(file);
  return copy;
}

Error AddToFile(Movie movie, const FileSpec* spec, int16_t* resourceId, const PString* name) {
  const CurrentResourceFileScope current;
  OwnedMovieFile file;
  TRY(OpenMovieFile(spec, file.Out(), kPermissionReadWrite));
  TRY(AddMovieResource(movie, file.Get(), resourceId, name));
  // Closing explicitly lets an error on closing be reported; on the earlier failures, the owner
  // closes the file.
  return CloseMovieFileCore(file.Take());
}

}  // namespace

Movie FlattenMovieData(Movie movie, uint32_t flags, const void* destination, FourCc creator, int16_t,
                       uint32_t createFlags) {
  Result<OwnedMovie> copy = FlattenTo(destination, movie, flags, creator, createFlags);
  SetMediaError(copy.error());
  // The caller takes over the copy, or gets null on failure.
  return copy ? copy->Take() : nullptr;
}

void FlattenMovie(Movie movie, uint32_t flags, const FileSpec* destination, FourCc creator, int16_t,
                  uint32_t createFlags, int16_t* resourceId, const PString* name) {
  const auto flattenAndAdd = [&] {
    // The movie is added to a file afterwards, which needs a FileSpec, so a destination given as a
    // data reference is refused before anything is copied.
    if (flags & kFlattenToDataReference) return Error::kBadParameter;
    const OwnedMovie copy = TRY(FlattenTo(destination, movie, flags, creator, createFlags));
    return AddToFile(copy.Get(), destination, resourceId, name);
  };
  SetMediaError(flattenAndAdd());
}

}  // namespace hvml::media
