// Editing: inserting, deleting and copying stretches of tracks and movies.
#pragma once

#include "hvml/media.h"

namespace hvml {

/// Does nothing at or past the end of the track.
inline constexpr Call<2, 135, Error(Track track, TimeValue time, TimeValue duration)> InsertEmptyTrackSegment;

}  // namespace hvml
