// Stored movies: reading them, writing them, and the files they live in.
#pragma once

#include "hvml/media.h"

namespace hvml {

/// Fills a new movie from the 'moov' atom at which `stream` stands.
inline constexpr Call<2, 118, Error(AtomReadStream* stream, Movie movie)> ReadMovieFromAtoms;

/// Frees what a movie keeps to follow the loading of its data.
inline constexpr Call<2, 709, Error(Handle trackIndexes, Handle entries)> DisposeMovieDataRefTables;

}  // namespace hvml
