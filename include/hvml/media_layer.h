// The media layer as a whole: registering with it, its errors and its preferences.
//
// Most calls of the media layer record their failure, whether or not they answer it. The last error is the first one
// recorded since the caller's latest call into the layer began (see Call::KeepingError); the sticky error is the first
// one since the process last cleared it.
#pragma once

#include "hvml/atom_containers.h"
#include "hvml/call.h"

namespace hvml {

/// What the layer keeps for a registered process.
struct MediaProcessRecord;

/// Must come before any movie or time base is made. Calls are counted.
inline constexpr Call<2, 1, Error()> RegisterClientProcess;
/// The last of these disposes of every movie, time base and open movie file of the process.
inline constexpr Call<2, 2, void()> UnregisterClientProcess;

/// Null when the process is not registered.
inline constexpr Call<2, 19, MediaProcessRecord*()> CurrentProcessRecord;
/// The record of the current process when `processId` is its ID, and otherwise null.
inline constexpr Call<2, 227, MediaProcessRecord*(uint32_t processId)> FindProcessRecordByID;

enum class TearDownPhase : uint8_t {
  kFreeRecord = 0,
  kDisposeContents = 1,  ///< Comes first. The record is no longer found afterwards.
};
/// Disposes of what the record holds, or frees the record itself, as `phase` says. Null is ignored.
inline constexpr Call<2, 456, void(MediaProcessRecord* process, TearDownPhase phase)> TearDownProcessRecord;
/// Tears down every record whose address lies strictly between the bounds.
inline constexpr Call<2, 223, void(uintptr_t low, uintptr_t high, TearDownPhase phase)> TearDownProcessRecordsInRange;

// Errors.

/// Answers the last error and clears it.
inline constexpr Call<2, 3, Error()> GetAndClearMediaError;
/// Meaningful only through KeepingError, since a plain call starts by clearing the error.
inline constexpr Call<2, 37, Error()> PeekMediaError;
/// Records `error`, unless it is kNone, and answers the last error.
inline constexpr Call<2, 27, Error(Error error)> SetMediaError;
/// Records kInvalidMovie, and answers the last error.
inline constexpr Call<2, 229, Error()> ReportInvalidMovie;
/// Records kInvalidTrack, and answers the last error.
inline constexpr Call<2, 230, Error()> ReportInvalidTrack;
/// Records kInvalidMedia, and answers the last error.
inline constexpr Call<2, 231, Error()> ReportInvalidMedia;

/// kMoviesNotStarted when the process is not registered.
inline constexpr Call<2, 4, Error()> GetStickyMediaError;
/// Does nothing when the process is not registered.
inline constexpr Call<2, 222, void()> ClearStickyMediaError;

using MediaErrorRoutine = void(Error error, Word refCon);
/// Has `routine` told of every error that is recorded; null for none.
inline constexpr Call<2, 239, void(MediaErrorRoutine* routine, Word refCon)> SetMediaErrorProc;

// The table of live movies.

/// Answers the movie, or a memory error in its place.
inline constexpr Call<2, 234, Movie(Movie movie)> RegisterMovieGlobally;
/// Removes the movie from the table; one that is not there is ignored.
inline constexpr Call<2, 248, void(Movie movie)> UnregisterMovieGlobally;
/// Counted from 1; 0 for a movie that is not in the table.
inline constexpr Call<2, 491, int32_t(Movie movie)> FindMovieGlobalIndex;

// Preferences: one atom container, kept in a file of the preferences folder.

/// Every user gets the same container, which is empty if the file is missing or damaged. Calls are counted.
inline constexpr Call<2, 627, Error(AtomContainer* preferences)> OpenMediaPrefs;
/// Writes the container back to the file if asked. kBadParameter for any but the one that is open.
inline constexpr Call<2, 628, Error(AtomContainer preferences, bool writeBack)> CloseMediaPrefs;
/// A new container with a copy of the preference of this type, or an empty one.
inline constexpr Call<2, 724, Error(FourCc type, AtomContainer* record)> GetMediaPrefsOfType;
/// Stores the atom of `record` that has this type and ID 1.
inline constexpr Call<2, 725, Error(FourCc type, AtomContainer record)> SetMediaPrefsOfType;

// Utilities.

/// Opens the library's own resource file for reading and makes it the current one.
inline constexpr Call<2, 209, Error(int16_t* file)> OpenMediaLayerResourceFile;
/// Closes a file that OpenMediaLayerResourceFile opened.
inline constexpr Call<2, 210, Error(int16_t file)> CloseMediaLayerResourceFile;
/// The file that an open fork belongs to.
inline constexpr Call<2, 24, Error(int16_t fork, FileSpec* spec)> FileSpecFromRefNum;

/// A handle whose first word is `tag`; null, with a memory error, when there is no room.
inline constexpr Call<2, 89, Handle(int32_t size, FourCc tag)> NewTaggedHandle;
/// The same, with the rest cleared.
inline constexpr Call<2, 389, Handle(int32_t size, FourCc tag)> NewTaggedHandleClear;

/// Whether the two handles hold the same bytes.
inline constexpr Call<2, 383, bool(Handle a, Handle b)> HandlesEqual;
/// Compares two records that begin with their own 32-bit size.
inline constexpr Call<2, 390, bool(Handle a, Handle b)> SizedRecordsEqual;
/// Resizes `destination` to a copy of `source`. kNullHandle for either null.
inline constexpr Call<2, 309, Error(Handle source, Handle destination)> CopyHandleContents;

/// Null, with a memory error, when there is no room.
inline constexpr Call<2, 131, RegionHandle()> NewEmptyRegion;
/// Null for a null region.
inline constexpr Call<2, 132, RegionHandle(RegionHandle region)> CopyRegionToNew;
/// True for two equal regions, or two nulls.
inline constexpr Call<2, 232, bool(RegionHandle a, RegionHandle b)> RegionsEqualOrBothAbsent;

// Strings in an atom container: the one with index i is the leaf of type 'text' and ID i + 1.

/// Adds or replaces string `index`, and keeps the old one if that fails. kBadParameter for null text.
inline constexpr Call<2, 634, Error(AtomContainer container, AtomRef parent, int16_t index, const PString* text)>
    SetTextAtom;
/// A string that is not there is ignored.
inline constexpr Call<2, 635, Error(AtomContainer container, AtomRef parent, int16_t index)> DeleteTextAtom;
/// Falls back on index 0 and then on the first string; kFailed when there is none.
inline constexpr Call<2, 636,
                      Error(AtomContainer container, AtomRef parent, int16_t index, int16_t* foundIndex, PString* text)>
    GetTextAtom;

/// 0 until the media layer has started.
inline constexpr Call<2, 228, uint32_t()> GetLibraryVersion;

}  // namespace hvml
