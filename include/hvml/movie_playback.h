// Playing a movie: its time, rate and destination, and the task that keeps it going.
#pragma once

#include "hvml/movies.h"

namespace hvml {

/// Runs due callbacks, then serves `movie`, or if that is null as many active movies as the budget (if not 0) allows.
inline constexpr Call<2, 5, void(Movie movie, int32_t budgetMilliseconds)> MovieServiceTask;

inline constexpr Call<2, 9, void(Movie movie, bool active)> SetMovieActive;
/// A null port means the current one.
inline constexpr Call<2, 22, void(Movie movie, ColorDrawingPort* port, DeviceHandle device)> SetMovieDestination;
inline constexpr Call<2, 61, void(Movie movie, TimeValue time)> SetMovieTimeValue;
inline constexpr Call<2, 85, void(Track track, int16_t volume)> SetTrackVolume;

/// Has the first track that offers a clock drive the movie.
inline constexpr Call<2, 617, void(Movie movie, Word unused)> ChooseMovieMasterClock;
/// Disposes of the callbacks through which the movie follows its time base.
inline constexpr Call<2, 471, void(Movie movie)> DetachMovieTimeCallbacks;

enum InterestingTimeFlags : uint16_t {
  kNextSample = 1,
};

/// The next sample, edit or step from `time` in the direction of `rate`; -1 when there is none.
inline constexpr Call<
    2, 226, Error(Track track, uint16_t flags, TimeValue time, Fixed rate, TimeValue* found, TimeValue* duration)>
    GetTrackNextInterestingTime;

/// A new picture of the movie's poster.
inline constexpr Call<2, 247, PictureHandle(Movie movie)> GetMoviePosterPicture;

}  // namespace hvml
