// Keeping a movie's layout up to date.
//
// A layout holds until something sets the movie's needsRedraw, or the time crosses the next moment at which a track
// comes, goes or changes its shape.
#pragma once

#include "media/records/records.h"

namespace hvml::media {

/// As a time: the movie's own.
inline constexpr TimeValue kNow = -1;

/// Records its failures.
void UpdateMovieLayout(Movie movie, TimeValue time);
void ComputeMovieLayoutAt(Movie movie, TimeValue time);
void FinishMovieLayout(Movie movie);

bool TrackIsActiveAt(Track track, uint16_t usage, TimeValue time, TimeValue duration);

/// Nothing plays at the very end of a movie or track, so its last instant stands for that.
constexpr TimeValue InstantShownAt(TimeValue time, TimeValue duration) {
  return time == duration && duration > 0 ? time - 1 : time;
}

}  // namespace hvml::media
