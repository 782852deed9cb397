// Cutting, copying, pasting and clearing a movie's selection, as hvml/movie_editing.h describes it.
#pragma once

#include "media/records/movies.h"

namespace hvml::media {

/// These three record their failure.
Movie CopyMovieSelectionToNew(Movie movie, uint16_t operation);
Movie CopyMovieSelection(Movie movie);
Movie CutMovieSelection(Movie movie);

Error PasteMovieSelection(Movie movie, Movie source);
Error ClearMovieSelection(Movie movie);

Error MovieOfOneTrack(Movie movie, Track track, Movie* copy);

}  // namespace hvml::media
