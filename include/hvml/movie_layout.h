// Where a movie and its tracks appear, and in which order they are drawn.
#pragma once

#include "hvml/movies.h"

namespace hvml {

inline constexpr Call<2, 249, Error(Movie movie, Rect* box)> GetMovieBox;
/// Changes the movie's matrix so that the movie fills `box`.
inline constexpr Call<2, 250, Error(Movie movie, const Rect* box)> SetMovieBox;
inline constexpr Call<2, 94, Error(Track track, Fixed width, Fixed height)> SetTrackDimensions;

/// Has the track's matrices and regions worked out again before it is next drawn.
inline constexpr Call<2, 151, void(Track track)> InvalidateTrackLayout;
inline constexpr Call<2, 219, void(Movie movie)> RebuildMovieDrawingOrder;
/// Counts the groups of tracks that are alternates of each other again.
inline constexpr Call<2, 145, void(Movie movie)> CountAlternateGroups;

/// A new pixel map with pixels of its own, which DisposeMatte frees.
inline constexpr Call<2, 90, Error(PixelMapHandle matte, PixelMapHandle* copy)> CopyMatte;
inline constexpr Call<2, 330, void(PixelMapHandle matte)> DisposeMatte;

}  // namespace hvml
