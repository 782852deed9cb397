// Presenting a movie through the components that its user data feeds, as hvml/movies.h describes it.
#pragma once

#include "hvml/movies.h"

namespace hvml::media {

/// Records its failure and answers kNone.
ComponentInstance NewMovieController(Movie movie, const Rect* box, uint32_t flags);
void DisposeMovieController(ComponentInstance controller);

Error ShowMovieInformation(Movie movie, void* filter, Word refCon);

}  // namespace hvml::media
