// Where a movie and its tracks are, as hvml/movie_layout.h describes it. A lack of memory is recorded.
#pragma once

#include "media/records/records.h"

namespace hvml::media {

RegionHandle GetMovieBoundsRegion(Movie movie);
RegionHandle GetMovieDisplayBoundsRegion(Movie movie);
RegionHandle GetMovieSegmentBoundsRegion(Movie movie, TimeValue time, TimeValue duration);

RegionHandle GetTrackCurrentRegion(Track track);
RegionHandle GetTrackBoundsInMovie(Track track);
RegionHandle GetTrackDisplayRegion(Track track);
RegionHandle GetTrackDisplayRegionClipped(Track track);
RegionHandle GetTrackSegmentBoundsRegion(Track track, TimeValue time, TimeValue duration);
Error GetTrackDisplayMatrix(Track track, TransformMatrix3x3* matrix);

bool PointInMovie(Movie movie, Point point);
bool PointInTrack(Track track, Point point);

/// Has the layout, and the media times of tracks, disregard the active segment until the end of the scope. Neither the
/// time base nor any handler hears of it.
inline ScopedValue<TimeValue> SetSegmentAside(MovieRecord& movie) { return {movie.activeSegmentStart, kNoTime}; }

}  // namespace hvml::media
