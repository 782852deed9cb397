// From a stored movie to one that can play.
#pragma once

#include "hvml/movie_files.h"

namespace hvml::media {

/// Records the first data reference that was not found, even when the movie can do without it.
Error NewMovieFromStoredData(AtomReadStream* stream, Movie* movie, uint16_t flags, Flag* changed, Handle movieFile,
                             FourCc movieFileType);
Error FinishMovieLoad(Movie* movie, uint16_t flags);

}  // namespace hvml::media
