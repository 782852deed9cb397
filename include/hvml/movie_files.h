// Stored movies: reading them, writing them, and the files they live in.
#pragma once

#include "hvml/media.h"

namespace hvml {

/// Fills a new movie from the 'moov' atom at which `stream` stands.
inline constexpr Call<2, 118, Error(AtomReadStream* stream, Movie movie)> ReadMovieFromAtoms;

/// Frees what a movie keeps to follow the loading of its data.
inline constexpr Call<2, 709, Error(Handle trackIndexes, Handle entries)> DisposeMovieDataRefTables;

/// A new copy of the reference that stands for the movie's own file, or null when it has none.
inline constexpr Call<2, 466, Error(Movie movie, Handle* reference, FourCc* type)> GetMovieDefaultDataRef;

/// The data handler that best serves a reference with all of these DataHandlerCapabilities, or none.
inline constexpr Call<2, 493, Component(Handle reference, FourCc type, uint32_t capabilities)> FindBestDataHandler;

/// Adds to the work done of the movie's running operation, and reports it when a report is due.
inline constexpr Call<2, 419, Error(Movie movie, int32_t amount)> AdvanceMovieProgress;

/// The flags with which the alias of a movie file is resolved.
inline constexpr uint32_t kResolveMovieFile = 0x503;
/// Finds the file of `alias`, looking near that of `base` if one is given.
inline constexpr Call<2, 399,
                      Error(Handle alias, Handle base, uint32_t flags, FileSpec* file, Flag* changed, Track track,
                            int32_t referenceIndex)>
    ResolveAliasRelative;

}  // namespace hvml
