// Stored movies: reading them, writing them, and the files they live in.
//
// A movie file holds its movies as 'moov' resources, or one as a top-level atom of its data fork. A call that makes a
// movie takes NewMovieFlags, and delivers null when it fails. Its `changed`, which may be null, tells whether a data
// reference had to be brought up to date, so that the movie is worth saving again.
#pragma once

#include "hvml/files.h"
#include "hvml/media.h"
#include "hvml/user_data.h"

namespace hvml {

struct AtomWriteStream;

inline constexpr FourCc kMovieFileType = "MooV"_cc;
inline constexpr FourCc kMovieResourceType = "moov"_cc;
/// The resource ID that stands for the movie in the data fork.
inline constexpr int16_t kMovieInDataFork = -1;

// Movie files.

/// The low 16 bits are NewMovieFlags.
enum CreateMovieFileFlags : uint32_t {
  kCreateWithoutResourceFork = 0x10000000,
  kCreateWithoutOpening = 0x20000000,
  kCreateWithoutMovie = 0x40000000,
  kCreateDeletingExisting = 0x80000000,
};

/// Makes the file unless it exists. If asked for, opens it and makes an empty movie whose new media write into it.
inline constexpr Call<
    2, 401, Error(const FileSpec* spec, FourCc creator, int16_t script, uint32_t flags, FileRefNum* file, Movie* movie)>
    CreateMovieFile;
/// Opens the resource fork if the file has one, and otherwise the data fork. `permission` is a FilePermission.
inline constexpr Call<2, 402, Error(const FileSpec* spec, FileRefNum* file, int8_t permission)> OpenMovieFile;
/// Closes what OpenMovieFile or CreateMovieFile opened; the path stays open while others use it. 0 is ignored.
inline constexpr Call<2, 213, Error(FileRefNum file)> CloseMovieFile;
/// Deletes the file.
inline constexpr Call<2, 373, Error(const FileSpec* spec)> DeleteMovieFile;
/// The same, without recording its failure.
inline constexpr Call<2, 212, Error(const FileSpec* spec)> DeleteMovieFileCore;

// Opening a movie. That reads none of its media data: data that the file cannot supply is met only when it is drawn or
// played, as the track's status and the media error (kEndOfFile for data past the end of the file). An atom of the
// movie that runs past the one that holds it ends that one's children without an error: the movie opens with what was
// read before it. Sizes below 8, a second child of a kind that comes once and a missing required child are damage.

/// `*resourceId` names the movie, 0 the first, and receives where it was found. A file that holds none is imported,
/// and so is one whose data fork holds a damaged movie: with no importer for it, either answers kNotAMovieFile.
inline constexpr Call<
    2, 240, Error(Movie* movie, FileRefNum file, int16_t* resourceId, PString* name, uint16_t flags, Flag* changed)>
    NewMovieFromFile;
/// kNotAMovieFile when no top-level atom is a movie, and kInvalidMovieData when the movie atom is damaged.
inline constexpr Call<2, 272, Error(Movie* movie, const FileSpec* spec, uint16_t flags, Flag* changed)>
    NewMovieFromDataFork;
/// An offset of -1 is the fork's mark.
inline constexpr Call<2, 435, Error(Movie* movie, FileRefNum fork, int32_t offset, uint16_t flags, Flag* changed)>
    NewMovieFromDataForkOffset;
/// The same for a 'moov' atom of known size, in the file that `alias` names.
inline constexpr Call<2, 641,
                      Error(Movie* movie, Handle alias, FileRefNum fork, int32_t offset, int32_t size, uint16_t flags,
                            Flag* changed)>
    NewMovieFromDataForkStream;
/// Reads a movie from a 'moov' atom. One in a resource refers to its own file by an alias.
inline constexpr Call<2, 241, Error(Movie* movie, Handle atom, uint16_t flags, Flag* changed)> NewMovieFromHandle;

/// `offset` counts from the start of the 'moov' atom.
using MovieReadRoutine = Error(int32_t offset, int32_t count, void* destination, void* refCon);
/// `movieFile` is the data reference that stands for the movie's own file, or null; type 0 means an alias.
inline constexpr Call<2, 492,
                      Error(Movie* movie, uint16_t flags, Flag* changed, MovieReadRoutine* routine, void* refCon,
                            Handle movieFile, FourCc movieFileType)>
    NewMovieFromReadRoutine;
/// Through a data handler for the reference, which may make the movie itself; else as from a file.
/// kBadParameter without a reference or type.
inline constexpr Call<2, 544, Error(Movie* movie, uint16_t flags, int16_t* resourceId, Handle reference, FourCc type)>
    NewMovieFromDataRef;

// Saving a movie. Its media data stays where it is.

/// Makes `handle` hold exactly the movie's atom.
inline constexpr Call<2, 34, Error(Movie movie, Handle handle)> FlattenMovieToHandle;
/// kDiskFull, before anything is written, if the movie needs more than a `maximumSize` that is not 0.
inline constexpr Call<2, 436, Error(Movie movie, FileRefNum fork, int32_t offset, int32_t maximumSize)>
    WriteMovieToDataFork;
/// Without an ID, or with 0, takes the first free one from 128 and stores it. `name` may be null.
inline constexpr Call<2, 215, Error(Movie movie, FileRefNum file, int16_t* resourceId, const PString* name)>
    AddMovieResource;
/// Replaces the movie at `resourceId`, or in the data fork, and clears the movie's changes.
inline constexpr Call<2, 216, Error(Movie movie, FileRefNum file, int16_t resourceId, const PString* name)>
    UpdateMovieResource;
/// kResourceNotFound when there is no such movie.
inline constexpr Call<2, 374, Error(FileRefNum file, int16_t resourceId)> RemoveMovieResource;

// Flattening: copying a movie, with all the data that it plays, into one file.

enum FlattenFlags : uint32_t {
  kFlattenIntoDataFork = 0x01,  ///< Store the movie too, in the data fork.
  kFlattenEnabledTracksOnly = 0x04,
  kFlattenWithoutInterleaving = 0x08,
  kFlattenToDataReference = 0x10,  ///< The destination is a FlattenDestination instead of a FileSpec.
  kFlattenCompressingMovie = 0x20,
  kFlattenMovieFirst = 0x40,  ///< Put the movie before its data, as is done anyway in a new file.
};
/// The top byte of the flags, unless it is 0, multiplies the half second by which the tracks are interleaved.
inline constexpr int kFlattenStepFactorShift = 24;

struct FlattenDestination {
  FourCc type;
  Handle reference;
};

/// Answers the copy, or null. Of the CreateMovieFileFlags only kCreateDeletingExisting counts. A new file is made as
/// CreateMovieFile makes one, with a resource fork; with kFlattenIntoDataFork the movie goes into the data fork, and
/// the resource fork (a "clip.hvr" beside "clip.mov", unless the file had one already) stays an empty resource file.
/// A failure, a stop by the progress routine included, deletes a file that the call made, with its resource fork; a
/// file that was there keeps its bytes (and a resource fork that the call gave it). Through a FlattenDestination,
/// what the data handler made stays.
inline constexpr Call<2, 412,
                      Movie(Movie movie, uint32_t flags, const void* destination, FourCc creator, int16_t script,
                            uint32_t createFlags)>
    FlattenMovieData;
/// The same, and then adds the copy to the file as AddMovieResource does with `resourceId`, also after
/// kFlattenIntoDataFork, which leaves the movie in both forks. Records its failure.
inline constexpr Call<2, 411,
                      void(Movie movie, uint32_t flags, const FileSpec* destination, FourCc creator, int16_t script,
                           uint32_t createFlags, int16_t* resourceId, const PString* name)>
    FlattenMovie;

// Data references.

/// The reference stands for the movie's own file, and is given to new media that come without one. It is copied.
inline constexpr Call<2, 449, Error(Movie movie, Handle reference, FourCc type)> SetMovieDefaultDataRef;
/// A new copy, or null when the movie has none. Both results are optional.
inline constexpr Call<2, 466, Error(Movie movie, Handle* reference, FourCc* type)> GetMovieDefaultDataRef;

/// The data handler that best serves a reference with all of these DataHandlerCapabilities, or none.
inline constexpr Call<2, 493, Component(Handle reference, FourCc type, uint32_t capabilities)> FindBestDataHandler;

/// Adds to the work done of the movie's running operation, and reports it when a report is due.
inline constexpr Call<2, 419, Error(Movie movie, int32_t amount)> AdvanceMovieProgress;

/// A new minimal alias of an open file.
inline constexpr Call<2, 198, Error(FileRefNum file, Handle* alias)> NewFileAlias;
/// A new alias of a file that need not exist yet.
inline constexpr Call<2, 513, Error(const FileSpec* spec, Handle* alias, bool minimal)> NewAliasForFileSpec;

/// The flags with which the alias of a movie file is resolved.
inline constexpr uint32_t kResolveMovieFile = 0x503;
/// Finds the file of `alias`, looking near `base` if that is given, and brings the alias up to date.
inline constexpr Call<2, 406, Error(Handle alias, const FileSpec* base, uint32_t flags, FileSpec* file, Flag* changed)>
    ResolveAliasToFileSpec;
/// The same with an alias as the base.
inline constexpr Call<2, 399,
                      Error(Handle alias, Handle base, uint32_t flags, FileSpec* file, Flag* changed, Track track,
                            int32_t referenceIndex)>
    ResolveAliasRelative;
/// The same for a movie that is being opened with these NewMovieFlags. Unless they forbid it, asks the user where a
/// lost file is: Error::kCancelled when the user gives up, now or before for the same movie, and
/// Error::kUnresolvedDataReference when no file is chosen. A chosen file's alias replaces `alias`.
inline constexpr Call<
    2, 405, Error(Handle alias, Handle base, uint32_t flags, Flag* changed, Track track, int32_t referenceIndex)>
    LocateMovieDataRef;

/// True when the volume's free space cannot be learned, or when none is left.
inline constexpr Call<2, 224, bool(int16_t volume)> IsVolumeFullOrOffline;
/// Removes every entry of the key from the media layer's table of file references.
inline constexpr Call<2, 494, void(uint16_t key)> ForgetFileReferences;

// References between movie files: an 'alis' resource in each of the two, one pointing forward and one back.

/// These two remove a file's references of one direction, and their counterparts in the files that they name. A
/// resource ID of 0 means those of every movie.
inline constexpr Call<2, 196, Error(FileRefNum file, int16_t resourceId)> RemoveForwardMovieReferences;
/// Every movie's.
inline constexpr Call<2, 280, Error(FileRefNum file)> RemoveBackMovieReferences;

/// Spoils a block that would close a fork of an open movie file: it gets kPermissionDenied and reference number -1.
inline constexpr Call<2, 149, void(FileParamBlock* block)> GuardFileInUseByMovies;

// The table of open movie files. All users of a file share one open path for each fork and kind of access.
// These calls do not record their failures.

struct OpenMovieFileRecord;

/// Added to a permission that allows writing: appended data goes straight to the file.
inline constexpr int8_t kPermissionDirectWrites = -0x80;

/// These two open the data fork and the resource fork. kPermissionDenied if it is open for writing outside the table.
inline constexpr Call<2, 200, Error(Handle alias, int8_t permission, FileRefNum* file, Word reserved)>
    OpenMovieFileCore;
/// The resource fork.
inline constexpr Call<2, 413, Error(Handle alias, int8_t permission, FileRefNum* file, Word reserved)>
    OpenMovieResourcePath;
/// Closes one use of a shared path, and the path after its last user. 0 is ignored.
inline constexpr Call<2, 199, Error(FileRefNum file)> CloseMovieFileCore;

/// These four answer kMoviesNotStarted for a process that is not registered, and kMovieFileNotOpen for a stranger.
inline constexpr Call<2, 379, Error(const FileSpec* spec, OpenMovieFileRecord** record)> AddOpenMovieFile;
/// kBadParameter for a null spec.
inline constexpr Call<2, 380, Error(const FileSpec* spec, OpenMovieFileRecord** record)> FindOpenMovieFileBySpec;
/// The record of the file that an open fork belongs to.
inline constexpr Call<2, 129, Error(FileRefNum file, OpenMovieFileRecord** record)> FindOpenMovieFile;
/// Unlinks and frees the record.
inline constexpr Call<2, 381, Error(OpenMovieFileRecord* record)> RemoveOpenMovieFile;

/// The same volume and folder, and names equal but for case.
inline constexpr Call<2, 325, bool(const FileSpec* a, const FileSpec* b)> FileSpecsEqual;
/// Whether anyone in the process has the fork open for writing.
inline constexpr Call<2, 382, bool(const FileSpec* spec, bool resourceFork)> IsMovieFileAlreadyOpen;
/// Whether the number is of an open data fork.
inline constexpr Call<2, 448, bool(FileRefNum file)> IsDataForkRefNum;
/// Whether the number is of a fork open for writing.
inline constexpr Call<2, 450, bool(FileRefNum file)> IsWritableRefNum;

// The data fork of an open movie file. Appended data is gathered in a buffer, which all of these calls allow for.
// They may be made on any thread.

/// The fork's length, with what is still gathered for appending. kBadParameter for a null size.
inline constexpr Call<2, 202, Error(FileRefNum fork, int32_t* size)> GetOpenMovieFileSize;
/// `*count` becomes the number of bytes read. With a block the read is queued: the caller has set its completion
/// routine, which runs at once for data that is still in the buffer, and the call fills in the rest.
inline constexpr Call<2, 206,
                      Error(FileRefNum fork, int32_t* count, void* buffer, int32_t offset, FileParamBlock* block)>
    ReadOpenMovieFile;
/// Writes `count` bytes at `offset`, after the gathered data; with a block, the write is queued.
inline constexpr Call<2, 560,
                      Error(FileRefNum fork, int32_t count, const void* data, int32_t offset, FileParamBlock* block)>
    WriteOpenMovieFile;
/// An empty fork first gets the header of an 'mdat' atom, with size 0. `*offset`, if given, tells where the data went.
inline constexpr Call<2, 205, Error(FileRefNum fork, int32_t* count, const void* data, int32_t* offset)>
    AppendToMovieFile;
/// Writes the gathered data, then flushes the fork.
inline constexpr Call<2, 201, Error(FileRefNum fork)> FlushOpenMovieFile;

struct AtomHeader {
  int32_t size;  ///< With the header.
  FourCc type;
};

/// Reads the header of a top-level atom and moves `*offset` to the next. kEndOfFile after the last.
inline constexpr Call<2, 388, Error(FileRefNum fork, int32_t* offset, AtomHeader* header)> ReadFileAtomHeaderAt;

// The steps of reading a movie. Each starts at its atom's header and leaves the stream at the atom's end.

/// Reads a movie and resolves its data references; FinishMovieLoad follows.
inline constexpr Call<2, 78,
                      Error(AtomReadStream* stream, Movie* movie, uint16_t flags, Flag* changed, Handle movieFile,
                            FourCc movieFileType)>
    NewMovieFromStoredData;
/// Gets every media ready to play. On failure the movie is disposed of.
inline constexpr Call<2, 465, Error(Movie* movie, uint16_t flags)> FinishMovieLoad;
/// Fills a new movie.
inline constexpr Call<2, 118, Error(AtomReadStream* stream, Movie movie)> ReadMovieFromAtoms;
/// Falls back on the generic media handler if the header allows that.
inline constexpr Call<2, 427, Error(ComponentInstance* handler, const HandlerHeader* header)> OpenStoredMediaHandler;

enum ClipParts : uint8_t {
  kClipRegion = 1,
  kClipMatte = 2,
};

/// These two deliver the region in stored byte order.
inline constexpr Call<2, 428, Error(AtomReadStream* stream, RegionHandle* region)> ReadRegionAtom;
/// Reads the parts that are asked for; a part that is missing comes back null.
inline constexpr Call<2, 430, Error(AtomReadStream* stream, RegionHandle* region, PixelMapHandle* matte, uint8_t parts)>
    ReadClipContainer;
/// A new matte from the compressed image of the atom.
inline constexpr Call<2, 429, Error(AtomReadStream* stream, PixelMapHandle* matte)> ReadMatteImageAtom;
/// A new matte from the container's image atom, or null when it has none.
inline constexpr Call<2, 431, Error(AtomReadStream* stream, PixelMapHandle* matte)> ReadMatteContainer;
/// Decompresses the image into a new matte of its depth. The codec reads no more than the handle holds, nor more than
/// the description's data size when that is given. kBadParameter for a null argument or a handle of no bytes.
inline constexpr Call<2, 424, Error(PixelMapHandle* matte, ImageDescriptionHandle description, Handle data)>
    MakeMatteFromImage;

// The steps of writing a movie. `movieFile` is an alias of the file being written, or null.

/// Leaves the stream's buffer no larger than its contents.
inline constexpr Call<2, 48, Error(Movie movie, AtomWriteStream* stream)> WriteMovieAtom;
/// Stores the current time, and dates the header if the movie changed.
inline constexpr Call<2, 447, Error(AtomWriteStream* stream, Movie movie)> WriteMovieHeaderAtom;
/// The header, load settings, clip and matte, edits, references, sound placement, media and user data.
inline constexpr Call<2, 446, Error(AtomWriteStream* stream, Track track, Handle movieFile)> WriteTrackAtom;
/// Dates the header if the track changed.
inline constexpr Call<2, 443, Error(AtomWriteStream* stream, Track track)> WriteTrackHeaderAtom;
/// The container of the edit list.
inline constexpr Call<2, 445, Error(AtomWriteStream* stream, Track track)> WriteEditsAtom;
/// Writes nothing for a track without edits.
inline constexpr Call<2, 444, Error(AtomWriteStream* stream, Track track)> WriteEditListAtom;
/// Writes only references to tracks that the movie still has, and nothing without any.
inline constexpr Call<2, 495, Error(AtomWriteStream* stream, Track track)> WriteTrackReferenceAtom;
/// The header, the handler atom, the handler's media information, user data and input map.
inline constexpr Call<2, 442, Error(AtomWriteStream* stream, Media media, Handle movieFile)> WriteMediaAtom;
/// Dates the header if the media changed.
inline constexpr Call<2, 441, Error(AtomWriteStream* stream, Media media)> WriteMediaHeaderAtom;
/// Writes nothing for a null list.
inline constexpr Call<2, 316, Error(AtomWriteStream* stream, UserData list)> WriteUserDataAtom;
/// Writes an atom for each of the two that is not null.
inline constexpr Call<2, 440, Error(AtomWriteStream* stream, RegionHandle region, PixelMapHandle matte)>
    WriteClipAndMatteAtoms;
/// Compresses the matte and writes it as an atom of `type`.
inline constexpr Call<2, 439, Error(AtomWriteStream* stream, PixelMapHandle matte, FourCc type)> WriteMatteImageAtom;
/// Delivers two new handles, the description in stored byte order.
inline constexpr Call<2, 437, Error(PixelMapHandle matte, ImageDescriptionHandle* description, Handle* data)>
    CompressMatteForStorage;

}  // namespace hvml
