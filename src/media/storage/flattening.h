// Copying a movie, with all the data that it plays, into one file, as hvml/movie_files.h describes it.
#pragma once

#include "hvml/movie_files.h"

namespace hvml::media {

/// These record their failure.
Movie FlattenMovieData(Movie movie, uint32_t flags, const void* destination, FourCc creator, int16_t script,
                       uint32_t createFlags);
void FlattenMovie(Movie movie, uint32_t flags, const FileSpec* destination, FourCc creator, int16_t script,
                  uint32_t createFlags, int16_t* resourceId, const PString* name);

}  // namespace hvml::media
