// Movies: making one, finding its tracks, and its time scale.
//
// A movie is a set of tracks on one time line. It is a handle whose first word is kMovieTag; the rest is private.
// Given a null movie, a call records kInvalidMovie and answers that, or zero if it answers anything but an error.
#pragma once

#include "hvml/media_layer.h"
#include "hvml/time_bases.h"

namespace hvml {

struct AtomReadStream;

inline constexpr FourCc kMovieTag = "moov"_cc;
inline constexpr TimeScale kDefaultMovieTimeScale = 600;
inline constexpr int16_t kFullVolume = 255;

enum NewMovieFlags : uint16_t {
  kNewMovieActive = 1,
  kNewMovieDontResolveDataRefs = 2,
  kNewMovieUserInteractionFlag = 4,  ///< Handed to data handlers when they resolve a reference.
  kNewMovieDontChooseAlternates = 8,
  kNewMovieComponentFlag = 16,  ///< Only kept, for components to read.
};

/// A movie without tracks that draws into the current port; null if the process is not registered.
inline constexpr Call<2, 391, Movie(uint32_t flags)> NewEmptyMovie;
/// A movie read from `stream`, or an empty one if that is null. Its media are not yet prepared.
inline constexpr Call<2, 117, Movie(AtomReadStream* stream, Word unused, TimeScale scale)> NewMovieObject;
/// Disposes of its tracks and their media too.
inline constexpr Call<2, 35, void(Movie movie)> DisposeMovie;
/// Safe for any value at all.
inline constexpr Call<2, 59, bool(Movie movie)> IsValidMovie;

// Tracks.

/// `index` counts from 1; kBadTrackIndex is recorded when there is no such track.
inline constexpr Call<2, 279, Track(Movie movie, int32_t index)> GetMovieIndexedTrack;
/// Records kNoSuchTrackId when there is no such track.
inline constexpr Call<2, 64, Track(Movie movie, int32_t trackId)> GetMovieTrackByID;
/// The same, without the error.
inline constexpr Call<2, 276, Track(Movie movie, int32_t trackId)> FindTrackByID;

enum TrackSearchFlags : uint32_t {
  kFindByMediaType = 1,
  kFindByCharacteristic = 2,  ///< Excludes kFindByMediaType.
  kFindEnabledOnly = 4,
};
/// The `index`-th track of a kind among those in use, or null.
inline constexpr Call<2, 520, Track(Movie movie, int32_t index, FourCc type, uint32_t flags)>
    GetMovieIndexedTrackOfType;

using TrackRoutine = Error(Track track, Word refCon);
using MediaRoutine = Error(Media media, Word refCon);
/// These visit every track or media, whatever the routine answers, and answer its first error.
inline constexpr Call<2, 99, Error(Movie movie, TrackRoutine* routine, Word refCon)> ForEachTrack;
/// Visits the media of every track that has one.
inline constexpr Call<2, 96, Error(Movie movie, MediaRoutine* routine, Word refCon)> ForEachTrackMedia;

/// Tells the media handlers if tracks or references between them changed since they were last told.
inline constexpr Call<2, 588, void(Movie movie)> RefreshChangedTrackList;

// Changes since the movie was made or loaded.

/// The changes since the movie was made, loaded or cleared, those of its tracks and media among them.
inline constexpr Call<2, 337, int32_t(Movie movie)> GetMovieChangeCount;
/// Whether the change count is not 0.
inline constexpr Call<2, 217, bool(Movie movie)> HasMovieChanged;
/// Resets the counts of its tracks and media too.
inline constexpr Call<2, 275, void(Movie movie)> ClearMovieChanged;

// Time.

/// Converts every time of the movie and its tracks.
inline constexpr Call<2, 42, Error(Movie movie, TimeScale scale)> SetMovieTimeScale;
/// Makes the movie as long as its longest track.
inline constexpr Call<2, 20, void(Movie movie)> RecomputeMovieDuration;
/// A time of `from` in the time scale of `to`; 0 if either is not a movie.
inline constexpr Call<2, 58, TimeValue(Movie from, Movie to, TimeValue value)> ConvertBetweenMovieScales;

// Text.

enum TextSearchFlags : uint32_t {
  kSearchBackwards = 0x4,  ///< The low 16 bits go to the text media handler.
  kSearchDontGoToResult = 0x10000,
  kSearchDontHighlight = 0x20000,
  kSearchOneTrackOnly = 0x40000,
  kSearchEnabledTracksOnly = 0x80000,
};

/// Finds the nearest `text` in the movie's text tracks, goes there and highlights it. The last three arguments, each
/// optional, say where to start and get where it was found. kFailed without a text track, else kTextNotFound.
inline constexpr Call<2, 519,
                      Error(Movie movie, const char* text, int32_t size, uint32_t flags, Track* track, TimeValue* time,
                            int32_t* offset)>
    SearchMovieText;

// Showing a movie to the user.

enum NewControllerFlags : uint32_t {
  kNewControllerTopLeft = 1,
  kNewControllerScaleToFit = 2,
  kNewControllerWithBadge = 4,
  kNewControllerInvisible = 8,
  kNewControllerWithFrame = 16,
  kNewControllerDontInvalidate = 32,
};

/// Opens the controller that the movie's 'ctyp' user data names, or else the standard one, and places it in `box`.
inline constexpr Call<2, 394, ComponentInstance(Movie movie, const Rect* box, uint32_t flags)> NewMovieController;
/// Detaches the movie and closes the controller. Null is ignored.
inline constexpr Call<2, 395, void(ComponentInstance controller)> DisposeMovieController;

/// Shows the movie's poster, name, rights notice and description through an information component ('nota'), which
/// gets `filter` and `refCon`. kOutOfMemory when there is no such component.
inline constexpr Call<2, 521, Error(Movie movie, void* filter, Word refCon)> ShowMovieInformation;

}  // namespace hvml
