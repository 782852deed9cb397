// Making, opening and deleting movie files.
#pragma once

#include "hvml/movie_files.h"

namespace hvml::media {

// `movie` is nulled first and filled only if every step succeeds.
Error CreateMovieFile(const FileSpec* spec, FourCc creator, int16_t script, uint32_t flags, FileRefNum* file,
                      Movie* movie);
Error OpenMovieFile(const FileSpec* spec, FileRefNum* file, int8_t permission);
// Tries the resource fork, then the data fork if that answers kEndOfFile.
Error OpenMovieFileByAlias(Handle alias, FileRefNum* file, int8_t permission);
Error DeleteMovieFileCore(const FileSpec* spec);

}  // namespace hvml::media
