// The compressed form of a movie's atom.
#pragma once

#include "core/handles.h"
#include "hvml/atom_streams.h"
#include "support/result.h"

namespace hvml::media {

/// Reads 'cmov', and answers the 'moov' atom that it stands for; null for an empty one.
Result<OwnedHandle> ReadCompressedMovie(AtomReadStream* stream);

/// Replaces a 'moov' atom by its compressed form.
Error CompressMovieAtomHandle(Handle atom);

}  // namespace hvml::media
