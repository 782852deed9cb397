// Searching a movie's text tracks, as hvml/movies.h describes it.
#pragma once

#include "hvml/movies.h"

namespace hvml::media {

/// Checks its movie, and records every error but kFailed.
Error SearchMovieText(Movie movie, const char* text, int32_t size, uint32_t flags, Track* track, TimeValue* time,
                      int32_t* offset);

}  // namespace hvml::media
