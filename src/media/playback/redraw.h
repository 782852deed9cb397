// One turn of a movie: its tracks are served in drawing order, and those that are not opaque are composed.
#pragma once

#include "media/records/records.h"

namespace hvml::media {

/// Serves an active movie at its present time, with these ServiceFlags. Answers whether anything was drawn. The host's
/// last routine may dispose of the movie.
bool ServeMovie(Movie movie, uint32_t flags);
/// Whether ServeMovie would draw anything.
bool WouldDraw(Movie movie);

/// Give the track's handler its display matrix, and its clip: `visible`, if there is any, within the display clip.
void SendTrackMatrix(Track track);
void SendTrackClip(Track track, const OwnedRegion& visible);

}  // namespace hvml::media
