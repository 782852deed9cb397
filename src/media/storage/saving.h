// Putting a movie's atom into a handle, a resource or a data fork, as hvml/movie_files.h describes it.
//
// A movie that replaces another is made in memory first, so that one which cannot be written spoils nothing.
#pragma once

#include "hvml/movie_files.h"

namespace hvml::media {

Error FlattenMovieToHandle(Movie movie, Handle handle);
Error WriteMovieToDataFork(Movie movie, FileRefNum fork, int32_t offset, int32_t maximumSize);
Error AddMovieResource(Movie movie, FileRefNum file, int16_t* resourceId, const PString* name);
Error UpdateMovieResource(Movie movie, FileRefNum file, int16_t resourceId, const PString* name);
Error RemoveMovieResource(FileRefNum file, int16_t resourceId);

/// Whether `size` bytes fill a space, or leave enough of it for an atom that covers the rest.
bool FitsInSpace(int64_t size, int64_t space);

}  // namespace hvml::media
