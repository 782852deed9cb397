// Editing: inserting, deleting and copying stretches of tracks and movies.
#pragma once

#include "hvml/media.h"

namespace hvml {

/// Does nothing at or past the end of the track.
inline constexpr Call<2, 135, Error(Track track, TimeValue time, TimeValue duration)> InsertEmptyTrackSegment;

/// How many bytes of samples the track plays in a stretch of time.
inline constexpr Call<2, 329, int32_t(Track track, TimeValue start, TimeValue duration)> TrackRangeDataSize;

}  // namespace hvml
