// Turning other data into the content of a movie, as hvml/movie_exchange.h describes it.
#pragma once

#include "hvml/movie_exchange.h"

namespace hvml::media {

Error PasteHandleIntoMovie(Handle data, FourCc type, Movie movie, uint32_t flags, Component importer);
Error FindMovieImporterForDataRef(FourCc type, Handle reference, uint32_t flags, Component* importer);
Error ImportFileAsMovie(const FileSpec* file, const FileSpec* movieFile, FourCc creator, int16_t script,
                        int16_t* resourceId, uint32_t flags, Component importer, MovieProgressRoutine* progress,
                        Word refCon);

}  // namespace hvml::media
