// Asking the user where and how a movie is to be exported, as hvml/movie_exchange.h describes it.
#pragma once

#include "hvml/movie_exchange.h"

namespace hvml::media {

Error AskExportFile(Movie movie, Track track, const ComponentKey* key, FileSpec* file, Component* exporter,
                    bool withMovieFormats);

}  // namespace hvml::media
