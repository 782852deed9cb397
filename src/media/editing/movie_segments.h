// Edits that are made in every track of a movie, as hvml/movie_editing.h describes them.
#pragma once

#include "media/records/tracks.h"

namespace hvml::media {

Error InsertEmptyMovieSegment(Movie movie, TimeValue time, TimeValue duration);
Error DeleteMovieSegment(Movie movie, TimeValue time, TimeValue duration);
Error ScaleMovieSegment(Movie movie, TimeValue time, TimeValue oldDuration, TimeValue newDuration);
Error RepeatMovieSegment(Movie movie, TimeValue start, TimeValue duration, TimeValue destinationTime);

void DeleteTracksIf(Movie movie, auto isUnwanted) {
  for (size_t i = (*movie)->tracks.size(); i-- > 0;) {
    if (const Track track = (*movie)->tracks[i]; isUnwanted(track)) DeleteMovieTrack(track);
  }
}

void DeleteEmptyTracks(Movie movie);

}  // namespace hvml::media
