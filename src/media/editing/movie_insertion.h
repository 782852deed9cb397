// Copying the tracks of one movie into another, as hvml/movie_editing.h describes it.
#pragma once

#include "media/records/records.h"

namespace hvml::media {

Error InsertMovieSegment(Movie source, Movie destination, TimeValue start, TimeValue duration,
                         TimeValue destinationTime, bool keepIdentity);
Error InsertMovieSegmentWithProgress(Movie source, Movie destination, TimeValue start, TimeValue duration,
                                     TimeValue destinationTime);
Error AddMovieInParallel(Movie movie, Movie source);

}  // namespace hvml::media
