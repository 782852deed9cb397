// Playing a movie: its time, rate and volume, the part of it that plays, and the task that keeps it going.
//
// Times are in the movie's scale. An argument that receives a value may be null when the value is not wanted.
#pragma once

#include "hvml/media.h"

namespace hvml {

// Keeping movies going.

/// Runs due callbacks, then serves `movie`, or if that is null as many active movies as the budget (if not 0) allows.
/// The next call goes on with the movies that this one did not reach.
inline constexpr Call<2, 5, void(Movie movie, int32_t budgetMilliseconds)> MovieServiceTask;
/// Has the tracks of an active movie do what is due, with these ServiceFlags. `answers` gets kServiceDrew or 0.
inline constexpr Call<2, 555, void(Movie movie, uint32_t flags, uint32_t* answers)> MovieRedraw;
/// Whether the next redraw would draw anything. For a single track the answer is always no.
inline constexpr Call<2, 479, Error(Movie movie, Track track, Word unused, Flag* pending)> IsMovieDrawPending;
/// Whether it has reached the end towards which it plays.
inline constexpr Call<2, 221, bool(Movie movie)> IsMovieDone;

/// Only an active movie is served.
inline constexpr Call<2, 9, void(Movie movie, bool active)> SetMovieActive;
/// Whether the movie is active.
inline constexpr Call<2, 10, bool(Movie movie)> GetMovieActive;

/// The last failure of playing, as a widened Error.
inline constexpr Call<2, 370, int32_t(Track track)> GetTrackStatus;
/// That of the first enabled track that has one; else kOutOfMemory if the movie lacks an offscreen world that it needs.
inline constexpr Call<2, 371, int32_t(Movie movie, Track* track)> GetMovieStatus;

// Starting and stopping.

/// Activates the movie and plays it at its preferred rate.
inline constexpr Call<2, 11, void(Movie movie)> StartMovie;
/// Sets the rate to 0.
inline constexpr Call<2, 12, void(Movie movie)> StopMovie;
/// The rate as last set; 0 while stopped.
inline constexpr Call<2, 44, Fixed(Movie movie)> GetMovieRate;
/// A movie that starts from rest is prerolled first, unless it has been for this rate.
inline constexpr Call<2, 45, void(Movie movie, Fixed rate)> SetMovieRate;
/// With the rates of its time base's masters.
inline constexpr Call<2, 358, Fixed(Movie movie)> GetMovieEffectiveRate;

/// Gets the tracks ready to play from `time`. A rate of 0 stands for the preferred one.
inline constexpr Call<2, 281, Error(Movie movie, TimeValue time, Fixed rate)> PrepareMovieForTime;
/// The same; here the smallest rate, 1/65536, stands for the preferred one too.
inline constexpr Call<2, 6, Error(Movie movie, TimeValue time, Fixed rate)> PrerollMovie;

// Time.

/// The time of the movie's time base, in the movie's scale; `time`, if given, receives it as a record.
inline constexpr Call<2, 57, TimeValue(Movie movie, TimeRecord* time)> GetMovieTime;
/// Moves the movie's time base there, and has the tracks follow the jump. Null is ignored.
inline constexpr Call<2, 60, void(Movie movie, const TimeRecord* time)> SetMovieTime;
/// The same, with a time in the movie's scale.
inline constexpr Call<2, 61, void(Movie movie, TimeValue time)> SetMovieTimeValue;
/// These go to the ends of the active segment, if there is one.
inline constexpr Call<2, 13, void(Movie movie)> GoToMovieStart;
/// Goes to the end, the stop time of the movie's time base.
inline constexpr Call<2, 14, void(Movie movie)> GoToMovieEnd;

/// Confines playing to a part of the movie; a negative start frees it again.
inline constexpr Call<2, 348, Error(Movie movie, TimeValue start, TimeValue duration)> SetMovieActiveSegment;
/// Both are -1 when there is none.
inline constexpr Call<2, 349, void(Movie movie, TimeValue* start, TimeValue* duration)> GetMovieActiveSegment;
/// The part of its track that a media must be ready to play; -1 and 0 for none.
inline constexpr Call<2, 420, void(Media media, TimeValue* start, TimeValue* duration)> GetMediaPlaybackRange;

/// The movie's time base, which from now on the movie follows whoever changes its rate or time.
inline constexpr Call<2, 18, TimeBase(Movie movie)> AttachMovieTimeCallbacks;
/// Disposes of the callbacks through which the movie follows its time base.
inline constexpr Call<2, 471, void(Movie movie)> DetachMovieTimeCallbacks;
/// Has the layout worked out again if the new rate has another sign than the one that the movie knows.
inline constexpr Call<2, 193, void(Movie movie, Fixed effectiveRate)> NoteMovieRateSignChange;

/// Has the movie's time base follow another, `slaveZero` lining up the two.
inline constexpr Call<2, 359, void(Movie movie, TimeBase master, const TimeRecord* slaveZero)> SetMovieMasterTimeBase;
/// Has the movie's time base follow a clock component, `slaveZero` lining up the two.
inline constexpr Call<2, 360, Error(Movie movie, ComponentId clock, const TimeRecord* slaveZero)> SetMovieMasterClock;
/// Has the first track that offers a clock drive the movie.
inline constexpr Call<2, 617, void(Movie movie, Word unused)> ChooseMovieMasterClock;

// Volume, from 0 to kFullVolume. A negative one is silent but remembers its level.

/// The volume that plays now; a loaded movie starts at its preferred one. It is not stored.
inline constexpr Call<2, 46, int16_t(Movie movie)> GetMovieVolume;
/// Tells every track's handler; counts no change.
inline constexpr Call<2, 47, void(Movie movie, int16_t volume)> SetMovieVolume;
/// The track's own, stored; counts a change when it differs.
inline constexpr Call<2, 85, void(Track track, int16_t volume)> SetTrackVolume;

/// Both copy the handle; null means none.
inline constexpr Call<2, 642, Error(Track track, Handle* localization)> GetTrackSoundLocalization;
/// Keeps a copy, and tells the track's handler. Counts a change.
inline constexpr Call<2, 643, Error(Track track, Handle localization)> SetTrackSoundLocalization;

// The preview and the poster.

/// In preview mode only the preview's tracks and times play.
inline constexpr Call<2, 15, bool(Movie movie)> GetMoviePreviewMode;
/// Plays the preview's tracks and times, or the whole movie again.
inline constexpr Call<2, 16, void(Movie movie, bool preview)> SetMoviePreviewMode;
/// Where the preview lies.
inline constexpr Call<2, 51, void(Movie movie, TimeValue* start, TimeValue* duration)> GetMoviePreviewTime;
/// Counts a change; in preview mode, the movie plays the new preview at once.
inline constexpr Call<2, 52, void(Movie movie, TimeValue start, TimeValue duration)> SetMoviePreviewTime;

/// Answers true to end the preview.
using PreviewCallout = Flag(Word refCon);
/// Plays the preview from its start at rate 1.0, in preview mode, and returns when it is over, when a turn fails, or
/// when `callout` answers true. The call gives the movie its turns itself, in a loop that does not pause, and asks
/// `callout` after each. It leaves the movie in its old mode and active segment: a movie that was stopped stays where
/// the preview ended, and one that was playing goes back to its old time and rate.
inline constexpr Call<2, 242, void(Movie movie, PreviewCallout* callout, Word refCon)> PlayMoviePreview;

/// The time of the poster frame.
inline constexpr Call<2, 53, TimeValue(Movie movie)> GetMoviePosterTime;
/// Counts a change when the time differs.
inline constexpr Call<2, 54, void(Movie movie, TimeValue time)> SetMoviePosterTime;
/// Draws the whole poster where the movie draws, whatever was drawn there last, and leaves the movie as it was. A host
/// that shows it in a window does so at each paint, as it would refresh the movie.
inline constexpr Call<2, 17, void(Movie movie)> ShowMoviePoster;

// Stored settings.

/// In seconds since 1904.
inline constexpr Call<2, 38, uint32_t(Movie movie)> GetMovieCreationTime;
/// In seconds since 1904.
inline constexpr Call<2, 39, uint32_t(Movie movie)> GetMovieModificationTime;
/// The version of the stored movie header.
inline constexpr Call<2, 40, uint8_t(Movie movie)> GetMovieHeaderVersion;
/// Units of movie time per second.
inline constexpr Call<2, 41, TimeScale(Movie movie)> GetMovieTimeScale;
/// The length of the longest track, as last recomputed.
inline constexpr Call<2, 43, TimeValue(Movie movie)> GetMovieDuration;
/// How many tracks the movie has, disabled ones among them.
inline constexpr Call<2, 63, int32_t(Movie movie)> GetMovieTrackCount;
/// The rate at which StartMovie plays.
inline constexpr Call<2, 243, Fixed(Movie movie)> GetMoviePreferredRate;
/// Counts a change when the rate differs.
inline constexpr Call<2, 244, void(Movie movie, Fixed rate)> SetMoviePreferredRate;
/// The stored volume from 0 to kFullVolume.
inline constexpr Call<2, 245, int16_t(Movie movie)> GetMoviePreferredVolume;
/// Counts a change when the volume differs.
inline constexpr Call<2, 246, void(Movie movie, int16_t volume)> SetMoviePreferredVolume;

/// Where the selection lies; a duration of 0 is none.
inline constexpr Call<2, 55, void(Movie movie, TimeValue* start, TimeValue* duration)> GetMovieSelection;
/// A selection that runs past the end of the movie is cut there.
inline constexpr Call<2, 56, Error(Movie movie, TimeValue start, TimeValue duration)> SetMovieSelection;

/// Copies the preferred rate and volume, the matrix, clip, colours and composition mode, and the user data.
inline constexpr Call<2, 340, Error(Movie source, Movie destination)> CopyMovieSettings;

enum TrackLoadFlags : uint32_t {
  kPreloadAlways = 1,
  kPreloadIfEnabled = 2,
};

/// How a track's data is read ahead when its movie is loaded, and the play hints that its media starts with.
inline constexpr Call<2, 483, void(Track track, TimeValue start, TimeValue duration, uint32_t flags, uint32_t hints)>
    SetTrackLoadSettings;
/// What SetTrackLoadSettings stored.
inline constexpr Call<2, 484,
                      void(Track track, TimeValue* start, TimeValue* duration, uint32_t* flags, uint32_t* hints)>
    GetTrackLoadSettings;

// Play hints, which a media hands to its handler.

/// Set by the movie while the media draws anywhere but into the movie's port.
inline constexpr uint32_t kPlayHintOffscreen = 0x1000;

/// The media's play hints. kBadParameter for a null result.
inline constexpr Call<2, 718, Error(Media media, uint32_t* hints)> GetMediaFlags;
/// Changes the play hints that `mask` selects, and tells the handler.
inline constexpr Call<2, 418, void(Media media, uint32_t hints, uint32_t mask)> SetMediaFlags;
/// The same for the media of every track.
inline constexpr Call<2, 417, void(Movie movie, uint32_t hints, uint32_t mask)> SetMovieMediaFlags;

// Data.

/// How many bytes of samples the tracks play in a stretch of the movie.
inline constexpr Call<2, 152, int32_t(Movie movie, TimeValue start, TimeValue duration)> MovieRangeDataSize;
/// Frees the buffers that copying samples left in the movie and its media.
inline constexpr Call<2, 473, Error(Movie movie)> ReleaseMovieEditCaches;

// Interesting times. A search goes in the direction of `rate` and finds a time, or -1, and the distance from there to
// the interesting time after it.

enum InterestingTimeFlags : uint16_t {
  kNextSample = 0x0001,
  kNextMediaEdit = 0x0002,  ///< A change of the sample description.
  kNextTrackEdit = 0x0004,
  kNextSyncSample = 0x0008,
  kNextStep = 0x0010,
  kNextMayBeStart = 0x4000,  ///< The time at which the search starts may be its answer.
  kNextIgnoresActiveSegment = 0x8000,
};

/// In the media's scale. A media has no track edits: kBadParameter.
inline constexpr Call<
    2, 365, Error(Media media, uint16_t flags, TimeValue time, Fixed rate, TimeValue* found, TimeValue* duration)>
    GetMediaNextInterestingTime;
/// In the movie's scale, over the track's edits and what they play.
inline constexpr Call<
    2, 226, Error(Track track, uint16_t flags, TimeValue time, Fixed rate, TimeValue* found, TimeValue* duration)>
    GetTrackNextInterestingTime;
/// The nearest among the enabled tracks of these media types or characteristics, or of any if `types` is null.
/// kTrackNotInMovie when there is no such track.
inline constexpr Call<2, 270,
                      Error(Movie movie, uint16_t flags, int16_t typeCount, const FourCc* types, TimeValue time,
                            Fixed rate, TimeValue* found, TimeValue* duration)>
    GetMovieNextInterestingTime;

// The steps of which those searches are made. A media edit is a change from the description at `reference`.

/// The next interesting time of the track, or kNoTime, without regard to the active segment.
inline constexpr Call<2, 451, TimeValue(Track track, uint16_t flags, TimeValue time, Fixed rate, TimeValue reference)>
    TrackNextInterestingCore;
/// The nearest of the chosen tracks, or kNoTime, without regard to the active segment.
inline constexpr Call<2, 453,
                      TimeValue(Movie movie, uint16_t flags, TimeValue time, Fixed rate, TimeValue reference,
                                int16_t typeCount, const FourCc* types)>
    MovieNextInterestingCore;
/// Cuts an answer down to the active segment; false if it does not stand and the search must go on.
inline constexpr Call<2, 452, bool(Track track, uint16_t flags, TimeValue* time, TimeValue* duration, Fixed rate)>
    ClipToActiveSegment;
/// TrackTimeToMediaTime without regard to the active segment.
inline constexpr Call<2, 454, TimeValue(TimeValue time, Track track)> TrackTimeToMediaTimeWhole;
/// Whether the track is enabled and of one of these media types or characteristics; all match a
/// null `types`.
inline constexpr Call<2, 455, bool(Track track, int16_t typeCount, const FourCc* types)> TrackMatchesMediaTypes;

}  // namespace hvml
