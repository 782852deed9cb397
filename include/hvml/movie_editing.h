// Editing: inserting, deleting and copying stretches of tracks and movies, and undoing that.
//
// A copy between two media adds references to the source's data, unless the destination is open for editing: then the
// data itself is copied. One that fails part-way keeps what it has inserted; an edit state undoes that.
#pragma once

#include "hvml/media.h"

namespace hvml {

enum class ProgressMessage : int32_t;

// Progress. A movie has one operation open at most, and only if it has a progress routine.

/// An answer whose high byte is not 0 stops the operation: kCancelled makes it answer kStoppedByProgress.
using MovieProgressRoutine = Error(Movie movie, ProgressMessage message, int16_t operation, Fixed fraction,
                                   Word refCon);
/// In place of a routine: let a progress component report, if there is one.
inline MovieProgressRoutine* const kDefaultMovieProgress = reinterpret_cast<MovieProgressRoutine*>(-1);

/// The routine hears only of operations that are less than half done after a second and a half: a short one is never
/// reported, and cannot be stopped.
inline constexpr Call<2, 410, void(Movie movie, MovieProgressRoutine* routine, Word refCon)> SetMovieProgressRoutine;

enum MovieOperation : uint16_t {
  kOperationFlatten = 1,
  kOperationInsertTrackSegment = 2,
  kOperationInsertMovieSegment = 3,
  kOperationPaste = 4,
  kOperationAddInParallel = 5,
  kOperationCopy = 6,
  kOperationCut = 7,
  kOperationLoadMovie = 8,
  kOperationLoadTrack = 9,
  kOperationLoadMedia = 10,
};
/// Added to an operation whose work is the data that comes into the movie, not the data that is read from it.
inline constexpr uint16_t kOperationOnDestination = 0x4000;

// As the total of an operation.
inline constexpr int32_t kWorkOfWholeMovie = -1;
inline constexpr int32_t kWorkOfSelection = -2;

/// `total` is the work to be done, in bytes of media data. kBadParameter while another operation is open.
inline constexpr Call<2, 128, Error(Movie movie, uint16_t operation, int32_t total)> BeginMovieEdit;
/// Closes the operation: reports it complete to the progress routine if it was shown, and keeps the routine.
inline constexpr Call<2, 130, void(Movie movie)> EndMovieEdit;

// Tracks.

/// Adds one edit as it is given, behind an empty one if `time` lies past the end. CompactTrackEdits should follow.
inline constexpr Call<2, 190, Error(Track track, TimeValue time, TimeValue duration, TimeValue mediaTime, Fixed rate)>
    InsertTrackEdit;

/// Does nothing at or past the end of the track.
inline constexpr Call<2, 135, Error(Track track, TimeValue time, TimeValue duration)> InsertEmptyTrackSegment;
/// A `time` of kNoTime appends.
inline constexpr Call<2, 387,
                      Error(Track track, TimeValue time, TimeValue mediaTime, TimeValue mediaDuration, Fixed rate)>
    InsertMediaIntoTrack;
/// Does nothing at or past the end of the track.
inline constexpr Call<2, 137, Error(Track track, TimeValue time, TimeValue duration)> DeleteTrackSegment;
/// Copies a range into a track with the same type of media, or into its own. What lies past the source's end arrives
/// as empty time.
inline constexpr Call<
    2, 133, Error(Track source, Track destination, TimeValue start, TimeValue duration, TimeValue destinationTime)>
    InsertSegmentOfTrack;
/// The same, without checking the media and without reporting progress.
inline constexpr Call<
    2, 345, Error(Track source, Track destination, TimeValue start, TimeValue duration, TimeValue destinationTime)>
    InsertTrackSegment;
/// Leaves the list uncompacted.
inline constexpr Call<2, 353, Error(Track track, TimeValue start, TimeValue end, TimeValue destinationTime)>
    CopyEditsWithinTrack;
/// The bytes of the samples that a range of the track plays.
inline constexpr Call<2, 329, int32_t(Track track, TimeValue start, TimeValue duration)> TrackRangeDataSize;

#pragma pack(push, 2)

/// What one step of a copy leaves for the next, so that a sample which both play is added once. Times are kNoTime,
/// and the address -1, before the first step.
struct SampleRangeContext {
  TimeValue lastSourceTime;  ///< Of the last sample that was added.
  TimeValue lastDestinationTime;
  int32_t lastDataAddress;
  Flag overrun;             ///< The last reference covered samples beyond its range.
  Flag appendContiguously;  ///< The data is placed piece after piece, the next at `nextDataOffset`.
  int16_t reserved;
  TimeValue sourceStartTime;  ///< Where the unbroken run of samples begins that ends with the last one.
  TimeValue sampleDuration;   ///< Of the last sample.
  int32_t nextDataOffset;
};
static_assert(sizeof(SampleRangeContext) == 28);

#pragma pack(pop)

/// Readies a context for the first step of a copy, and answers it; null is let through.
inline constexpr Call<2, 472, SampleRangeContext*(SampleRangeContext* context)> ResetSampleRange;
/// Copies the edits from `start` up to `end`, and either the samples that they play or references to those.
inline constexpr Call<2, 354,
                      Error(Track source, Track destination, TimeValue start, TimeValue end, TimeValue destinationTime,
                            bool byReference, SampleRangeContext* context)>
    CopyEditsAcrossTracks;
/// Copies what one edit plays, with the samples needed to decode it, and inserts edits that last `trackDuration` at
/// `*trackTime`, which it advances. `*copyTime`, if wanted, tells where `mediaTime` lies in the destination.
inline constexpr Call<2, 355,
                      Error(Media source, Media destination, TimeValue mediaTime, TimeValue mediaDuration,
                            TimeValue* copyTime, bool byReference, TimeValue* trackTime, TimeValue trackDuration,
                            Fixed rate, SampleRangeContext* context)>
    MediaInsertCore;

/// Adds an empty track with the settings of `source`, and a media of its kind. Without a data reference the media gets
/// the source's first. `track` may be null.
inline constexpr Call<2, 116, Error(Track source, Movie movie, Handle dataRef, FourCc dataRefType, Track* track)>
    AddTrackLike;
/// Copies everything of a track and its media but size, layer, references, edits and samples.
inline constexpr Call<2, 339, Error(Track source, Track destination)> CopyTrackSettings;
/// Whether `b` would present the samples of `a` as `a` does.
inline constexpr Call<2, 323, bool(Track a, Track b)> TracksHaveSameSettings;

// Movies. These edit every track.

/// kInvalidTime at or past the end of the movie.
inline constexpr Call<2, 136, Error(Movie movie, TimeValue time, TimeValue duration)> InsertEmptyMovieSegment;
/// Deletes the range from every track.
inline constexpr Call<2, 138, Error(Movie movie, TimeValue time, TimeValue duration)> DeleteMovieSegment;
/// Stretches or shrinks the range of every track that reaches it to `newDuration`.
inline constexpr Call<2, 140, Error(Movie movie, TimeValue time, TimeValue oldDuration, TimeValue newDuration)>
    ScaleMovieSegment;

/// Each source track goes into a track with the same settings, or else a new one; the destination's other tracks get
/// empty time. With `keepIdentity`, which is for a destination without tracks, new tracks have the IDs of their
/// sources.
inline constexpr Call<2, 91,
                      Error(Movie source, Movie destination, TimeValue start, TimeValue duration,
                            TimeValue destinationTime, bool keepIdentity)>
    InsertMovieSegment;
/// The same, reporting progress, without `keepIdentity`. kInvalidMovie for no destination.
inline constexpr Call<
    2, 134, Error(Movie source, Movie destination, TimeValue start, TimeValue duration, TimeValue destinationTime)>
    InsertMovieSegmentWithProgress;
/// Adds the tracks of `source` in front of the movie's own, from the start of its selection. Unless that is empty,
/// they are scaled to fill it.
inline constexpr Call<2, 338, Error(Movie movie, Movie source)> AddMovieInParallel;
/// Deletes the tracks that hold nothing but empty time.
inline constexpr Call<2, 312, void(Movie movie)> DeleteEmptyTracks;

// The selection. The current time stays with the content that it was at.

/// These three answer a new movie that refers to the same data, or null. It is inactive, as NewEmptyMovie(0) makes
/// one: give it a port and SetMovieActive before it is shown.
inline constexpr Call<2, 142, Movie(Movie movie)> CopyMovieSelection;
/// A copy, and then clears the selection.
inline constexpr Call<2, 141, Movie(Movie movie)> CutMovieSelection;
/// As CopyMovieSelection, reporting progress as `operation`, a MovieOperation.
inline constexpr Call<2, 308, Movie(Movie movie, uint16_t operation)> CopyMovieSelectionToNew;
/// Puts all of `source` in the place of the movie's selection, and selects it.
inline constexpr Call<2, 143, Error(Movie movie, Movie source)> PasteMovieSelection;
/// Deletes the selection, and tracks that hold nothing but empty time afterwards.
inline constexpr Call<2, 225, Error(Movie movie)> ClearMovieSelection;
/// A copy of the movie without its other tracks.
inline constexpr Call<2, 482, Error(Movie movie, Track track, Movie* copy)> MovieOfOneTrack;

// Edit states. A state holds edit lists, not samples, and keeps its tracks alive even if they are deleted. It may be
// restored any number of times. Dispose of it before its movie: afterwards that answers kStaleEditState.

using MovieEditState = Handle;
using TrackEditState = Handle;

/// The tracks with their edits and whether they are enabled, and the selection; null on failure.
inline constexpr Call<2, 260, MovieEditState(Movie movie)> SaveMovieEditState;
/// Deletes the tracks that were added since, and brings back those that were deleted.
inline constexpr Call<2, 261, Error(Movie movie, MovieEditState state)> RestoreMovieEditState;
/// Frees the state and lets go of its tracks, so that deleted ones go too. kStaleEditState after its movie.
inline constexpr Call<2, 262, Error(MovieEditState state)> DisposeMovieEditState;

/// The track's edits, in a state of its own; null on failure.
inline constexpr Call<2, 263, TrackEditState(Track track)> NewTrackEditState;
/// kForeignEditState for a state of another track.
inline constexpr Call<2, 264, Error(Track track, TrackEditState state)> RestoreTrackEditState;
/// Frees the state and lets go of its track. kStaleEditState after its movie.
inline constexpr Call<2, 265, Error(TrackEditState state)> DisposeTrackEditState;

/// These two write and restore one track's record at `*offset` of a state, and move the offset past it.
inline constexpr Call<2, 369, Error(Track track, Handle state, int32_t* offset)> AppendTrackEditState;
/// kBadParameter without an offset.
inline constexpr Call<2, 375, Error(Word unused, Handle state, int32_t* offset)> ReinstateTrackEditState;

}  // namespace hvml
