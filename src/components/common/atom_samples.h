// Samples that are atom containers, as those of sprite and tween tracks are, and their descriptions.
#pragma once

#include "hvml/samples.h"
#include "media/atom_containers/atom_tree.h"

namespace hvml::atom_samples {

using atom_containers::AtomTree;

/// kBadParameter unless the sample is empty, or a container in which every atom lies within its parent.
Error Check(ByteView sample);

/// The subtype of the data decompressor that a description, in host order, names for its samples; 0 for none.
FourCc DecompressorOf(ByteView description);

/// Converts the byte order of the words behind a description's header, up to `count` of them.
void SwapDescriptionWords(ByteSpan description, size_t count);

struct CompressedSample {
  int32_t wholeSize;
  ByteView bytes;
};

/// kBadParameter without a size; kInvalidMovieData for a size that the compressed bytes could not unpack to.
Result<CompressedSample> ReadCompressed(ByteView sample);

}  // namespace hvml::atom_samples
