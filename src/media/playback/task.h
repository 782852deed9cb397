// The movie task, as hvml/movie_playback.h describes it.
#pragma once

#include "media/records/records.h"

namespace hvml::media {

/// Takes a null movie.
void MovieServiceTask(Movie movie, int32_t budgetMilliseconds);
void MovieRedraw(Movie movie, uint32_t flags, uint32_t* answers);
/// Checks and records by itself.
Error IsMovieDrawPending(Movie movie, Track track, Word unused, Flag* pending);

/// Whether a movie has outlived the host's routines, any of which may dispose of it.
bool IsLive(Movie movie);

}  // namespace hvml::media
