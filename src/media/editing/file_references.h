// References between movie files, as hvml/movie_files.h describes them.
#pragma once

#include "hvml/movie_files.h"

namespace hvml::media {

Error RemoveForwardMovieReferences(FileRefNum file, int16_t resourceId);
Error RemoveBackMovieReferences(FileRefNum file);

void GuardFileInUseByMovies(FileParamBlock* block);

}  // namespace hvml::media
