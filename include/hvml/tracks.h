// Tracks: their properties, their edits and the references between them.
//
// A track places pieces of one media on its movie's time line, and its times are in the movie's scale. It is a handle
// whose first word is kTrackTag. Given a null track, a call records kInvalidTrack and answers that, or zero if it
// answers anything but an error. Indexes count from 1.
#pragma once

#include "hvml/movies.h"

namespace hvml {

inline constexpr FourCc kTrackTag = "trak"_cc;

/// An enabled track without size, volume, media or edits.
inline constexpr Call<2, 32, Track(Movie movie)> NewMovieTrack;
/// The same with a size and a volume. Null on failure, which is recorded.
inline constexpr Call<2, 392, Track(Movie movie, Fixed width, Fixed height, int16_t volume)> NewMovieTrackSized;
/// Takes the track out of its movie and disposes of it.
inline constexpr Call<2, 66, void(Track track)> DeleteMovieTrack;
/// Gives up one use of a track, as an edit state does. It does not take the track out of its movie.
inline constexpr Call<2, 92, void(Track track)> DisposeTrack;
/// Safe for any value at all.
inline constexpr Call<2, 65, bool(Track track)> IsValidTrack;
/// kInvalidTrack, which it records, for a null track.
inline constexpr Call<2, 546, Error(Track track)> ValidateTrackArgument;

/// The movie that holds the track. A null track, here and below, records kInvalidTrack and answers 0.
inline constexpr Call<2, 208, Movie(Track track)> GetTrackMovie;
/// 0 for a track that was deleted.
inline constexpr Call<2, 283, int32_t(Track track)> TrackIndexInMovie;
/// Records kInvalidMedia when there is none.
inline constexpr Call<2, 98, Media(Track track)> GetTrackMedia;
/// The handler of the track's media, or kNone.
inline constexpr Call<2, 88, ComponentInstance(Track track)> GetTrackMediaHandler;

// Properties.

enum TrackFlags : uint32_t {
  kTrackEnabled = 1,
  kTrackInMovie = 2,
  kTrackInPreview = 4,
  kTrackInPoster = 8,
  kTrackUsageMask = 14,
  kTrackChangeUncounted = 0x80000000,  ///< In the value for SetTrackFlags: this is no change of the movie.
};

/// The TrackFlags.
inline constexpr Call<2, 378, uint32_t(Track track)> GetTrackFlags;
/// Changes the flags set in `mask`; the movie counts the change, unless kTrackChangeUncounted, and is drawn again.
inline constexpr Call<2, 282, void(Track track, uint32_t value, uint32_t mask)> SetTrackFlags;
/// Whether the track plays now.
inline constexpr Call<2, 69, bool(Track track)> GetTrackEnabled;
/// kCannotEnableTrack if its media could not be prepared.
inline constexpr Call<2, 70, Error(Track track, bool enabled)> SetTrackEnabled;
/// Whether it was enabled in the stored movie.
inline constexpr Call<2, 695, bool(Track track)> GetTrackStoredEnabled;
/// The flags of kTrackUsageMask: whether the track is in the movie, the preview and the poster.
inline constexpr Call<2, 71, uint32_t(Track track)> GetTrackUsage;
/// Changes only those flags.
inline constexpr Call<2, 72, void(Track track, uint32_t usage)> SetTrackUsage;

/// The track's number in its movie, which references use.
inline constexpr Call<2, 295, int32_t(Track track)> GetTrackID;
/// In seconds since 1904.
inline constexpr Call<2, 67, uint32_t(Track track)> GetTrackCreationTime;
/// In seconds since 1904.
inline constexpr Call<2, 68, uint32_t(Track track)> GetTrackModificationTime;
/// In the movie's time scale, with the track's offset.
inline constexpr Call<2, 75, TimeValue(Track track)> GetTrackDuration;
/// From 0 to kFullVolume, as SetTrackVolume sets it. The track plays at this times the movie's volume, over 255.
inline constexpr Call<2, 84, int16_t(Track track)> GetTrackVolume;
/// The size as Fixed pixels, before the track's matrix. Either output may be null.
inline constexpr Call<2, 93, void(Track track, Fixed* width, Fixed* height)> GetTrackDimensions;

/// The clip and the matte are copied both ways; null means none.
inline constexpr Call<2, 258, RegionHandle(Track track)> GetTrackClipRegion;
/// Copies the region in; null takes the clip away.
inline constexpr Call<2, 259, void(Track track, RegionHandle clip)> SetTrackClipRegion;
/// A new copy of the matte, which is the caller's; null when the track has none.
inline constexpr Call<2, 277, PixelMapHandle(Track track)> GetTrackMatte;
/// Copies the matte in; null takes it away.
inline constexpr Call<2, 278, void(Track track, PixelMapHandle matte)> SetTrackMatte;

/// Counts a change of its movie too.
inline constexpr Call<2, 335, void(Track track)> CountTrackChange;
/// How many changes CountTrackChange has counted.
inline constexpr Call<2, 336, int32_t(Track track)> GetTrackChangeCount;

// Edits. Each plays the media from a media time at a rate, or is empty and plays nothing.

inline constexpr TimeValue kNoTime = -1;

/// The number of edits, empty ones among them.
inline constexpr Call<2, 372, int32_t(Track track)> GetTrackEditCount;
/// 0 outside the track.
inline constexpr Call<2, 341, int32_t(Track track, TimeValue time)> TrackTimeToEditIndex;
/// Every result is optional. The media time of an empty edit is kNoTime.
inline constexpr Call<2, 342,
                      Error(Track track, int32_t index, TimeValue* start, TimeValue* duration, TimeValue* mediaTime,
                            TimeValue* mediaDuration, Fixed* rate)>
    GetTrackEditInfo;
/// Records kInvalidTime outside the track.
inline constexpr Call<2, 291, Fixed(Track track, TimeValue time)> GetTrackEditRate;
/// kNoTime in an empty edit, outside the track or outside the movie's active segment.
inline constexpr Call<2, 150, TimeValue(TimeValue time, Track track)> TrackTimeToMediaTime;

/// The empty time before the first edit that plays.
inline constexpr Call<2, 76, TimeValue(Track track)> GetTrackOffset;
/// Makes the empty time before the first edit `offset` long, and the track's duration with it; kInvalidDuration if
/// negative.
inline constexpr Call<2, 77, void(Track track, TimeValue offset)> SetTrackOffset;
/// Makes a stretch of the track last `newDuration`, by changing the rates of its edits.
inline constexpr Call<2, 139, Error(Track track, TimeValue start, TimeValue oldDuration, TimeValue newDuration)>
    ScaleTrackSegment;

/// How much of the media passes in `duration` of the movie, at `rate` (0 counts as 1).
inline constexpr Call<2, 186, TimeValue(Track track, TimeValue duration, Fixed rate)> MovieDurationToMediaDuration;
/// A value of the movie of `from` in the scale of the movie of `to`; 0 when either track is null.
inline constexpr Call<2, 207, TimeValue(Track from, Track to, TimeValue value)> ConvertBetweenTrackMovieScales;
/// Where the track plays the sample whose shadow is `shadow`, searching from `time` on, or back if `direction` is
/// negative; kNoTime if it does not.
inline constexpr Call<2, 650, Error(Track track, int32_t shadow, TimeValue time, Fixed direction, TimeValue* found)>
    TrackTimeOfShadowSync;

// The steps of which editing is made. It ends by merging its splits again, the later one first, or by compacting.

/// Makes `time` the start of an edit and gives that edit's index, and how many edits this took (0 to 2).
inline constexpr Call<2, 286, Error(Track track, TimeValue time, int32_t* index, uint8_t* splitCount)> SplitTrackEditAt;
/// Undoes SplitTrackEditAt, given what it answered.
inline constexpr Call<2, 287, void(Track track, int32_t index, uint8_t splitCount)> MergeAdjacentEdits;
/// Drops edits without length and an empty one at the end, and joins those that continue each other.
inline constexpr Call<2, 347, void(Track track)> CompactTrackEdits;
/// Makes room for this many more edits, so that the next changes cannot fail for memory.
inline constexpr Call<2, 352, Error(Track track, int32_t extraEdits)> EnsureEditListCapacity;
/// Gives back the room that the edit list holds beyond its edits.
inline constexpr Call<2, 346, void(Track track)> TrimEditListCapacity;
/// With `stretch`, makes the range last `newDuration`; without, multiplies its rates by `factor`.
inline constexpr Call<
    2, 25, Error(Track track, TimeValue start, TimeValue end, TimeValue newDuration, Fixed factor, bool stretch)>
    ScaleTrackEdits;
/// Brings the movie and the media handler up to date after a change of the edits.
inline constexpr Call<2, 26, void(Track track, TimeValue time, TimeValue duration)> NoteTrackEdited;

// References to other tracks of the movie, in a list for each type. A place in a list may be vacant.

/// Appends `other` to the list of the type and answers its 1-based place, if `index` is given.
inline constexpr Call<2, 496, Error(Track track, Track other, FourCc type, int32_t* index)> AddTrackReference;
/// Lengthens the list with vacant places as needed.
inline constexpr Call<2, 498, Error(Track track, Track other, FourCc type, int32_t index)> SetTrackReference;
/// Takes the place out of the list. kBadParameter for a place that is not there.
inline constexpr Call<2, 497, Error(Track track, FourCc type, int32_t index)> DeleteTrackReference;
/// The track at a 1-based place of the list; null for a vacant place or one beyond the list.
inline constexpr Call<2, 499, Track(Track track, FourCc type, int32_t index)> GetTrackReference;
/// The length of the list, vacant places included. kBadParameter, and 0, for type 0.
inline constexpr Call<2, 501, int32_t(Track track, FourCc type)> CountTrackReferences;
/// The first type after 0, and 0 after the last.
inline constexpr Call<2, 500, FourCc(Track track, FourCc type)> GetNextTrackReferenceType;

}  // namespace hvml
