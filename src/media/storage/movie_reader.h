// Reading a stored movie, in any of its three forms: plain, compressed, or standing for another.
#pragma once

#include "hvml/atom_streams.h"

namespace hvml::media {

Error ReadMovieFromAtoms(AtomReadStream* stream, Movie movie);

}  // namespace hvml::media
