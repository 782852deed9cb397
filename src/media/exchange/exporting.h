// Writing a movie in another format, as hvml/movie_exchange.h describes it.
#pragma once

#include "hvml/movie_exchange.h"

namespace hvml::media {

Error ConvertMovieToFile(Movie movie, Track track, const FileSpec* file, FourCc type, FourCc creator, int16_t script,
                         int16_t* resourceId, uint32_t flags, Component exporter);
Error ExportMovieToHandle(Movie movie, Track track, ExportRecord* record, Component exporter);

}  // namespace hvml::media
