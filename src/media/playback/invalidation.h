// Areas of a movie's port that no longer show what they should.
#pragma once

#include "media/records/records.h"

namespace hvml::media {

Error InvalidateMovieRegion(Movie movie, RegionHandle region);
/// Records its failures, and those of the host's routines.
void RedrawInvalidRegion(Movie movie);

}  // namespace hvml::media
