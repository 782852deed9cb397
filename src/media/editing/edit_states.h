// Snapshots of the edits of a movie or a track, for undoing, as hvml/movie_editing.h describes them.
#pragma once

#include "media/records/records.h"

namespace hvml::media {

/// These two record their failure.
MovieEditState SaveMovieEditState(Movie movie);
TrackEditState NewTrackEditState(Track track);

Error RestoreMovieEditState(Movie movie, MovieEditState state);
Error RestoreTrackEditState(Track track, TrackEditState state);
Error DisposeMovieEditState(MovieEditState state);
Error DisposeTrackEditState(TrackEditState state);

Error AppendTrackEditState(Track track, Handle state, int32_t* offset);
Error ReinstateTrackEditState(Word unused, Handle state, int32_t* offset);

}  // namespace hvml::media
