// Editing: inserting, deleting and copying stretches of tracks and movies.
#pragma once

#include "hvml/media.h"

namespace hvml {

// Progress. A movie has one operation open at most, and only if it has a progress routine.

enum MovieOperation : uint16_t {
  kOperationFlatten = 1,
  kOperationLoadMovie = 8,
  kOperationLoadTrack = 9,
  kOperationLoadMedia = 10,
};

/// `total` is the work to be done, in bytes of media data.
inline constexpr Call<2, 128, Error(Movie movie, uint16_t operation, int32_t total)> BeginMovieEdit;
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
/// The bytes of the samples that a range of the track plays.
inline constexpr Call<2, 329, int32_t(Track track, TimeValue start, TimeValue duration)> TrackRangeDataSize;

#pragma pack(push, 2)

/// What one step of a copy leaves for the next, so that a sample which both play is added once. Times are kNoTime,
/// and the address -1, before the first step.
struct SampleRangeContext {
  TimeValue lastSourceTime;
  TimeValue lastDestinationTime;
  int32_t lastDataAddress;
  Flag overrun;             ///< The last reference covered samples beyond its range.
  Flag appendContiguously;  ///< The data is placed piece after piece, the next at `nextDataOffset`.
  int16_t reserved;
  TimeValue sourceStartTime;  ///< Of the sample at the start of the previous range.
  TimeValue sampleDuration;
  int32_t nextDataOffset;
};
static_assert(sizeof(SampleRangeContext) == 28);

#pragma pack(pop)

inline constexpr Call<2, 472, SampleRangeContext*(SampleRangeContext* context)> ResetSampleRange;
/// Copies the edits from `start` up to `end`, and either the samples that they play or references to those.
inline constexpr Call<2, 354,
                      Error(Track source, Track destination, TimeValue start, TimeValue end, TimeValue destinationTime,
                            bool byReference, SampleRangeContext* context)>
    CopyEditsAcrossTracks;

// Movies.

/// Adds an empty track with the settings of `source`, and a media of its kind.
inline constexpr Call<2, 116, Error(Track source, Movie movie, Handle dataRef, FourCc dataRefType, Track* track)>
    AddTrackLike;
/// Puts all of `source` in the place of the movie's selection.
inline constexpr Call<2, 143, Error(Movie movie, Movie source)> PasteMovieSelection;

}  // namespace hvml
