// The matrices, boxes and clips of movies and tracks, as hvml/movie_layout.h describes them.
#pragma once

#include "media/records/records.h"

namespace hvml::media {

void InvalidateMovieLayout(Movie movie);
void InvalidateTrackLayout(Track track);

void SetMovieMatrixWithFlags(Movie movie, const TransformMatrix3x3* matrix, uint32_t flags);
void SetTrackMatrix(Track track, const TransformMatrix3x3* matrix);
void SetTrackMatrixQuiet(Track track, const TransformMatrix3x3* matrix);
Error SetTrackDimensions(Track track, Fixed width, Fixed height);

Rect MovieBoxOf(Movie movie);
Error SetMovieBox(Movie movie, const Rect* box);
void GetMovieSecondBox(Movie movie, Rect* box);
Error GetPosterBox(Movie movie, Rect* box);
Error SetPosterBox(Movie movie, const Rect* box);

/// These two record a lack of memory.
void SetMovieClipRegion(Movie movie, RegionHandle clip);
void SetMovieDisplayClipRegion(Movie movie, RegionHandle clip);

void DisposeMatte(PixelMapHandle matte);

}  // namespace hvml::media
