// Taking images through the compressor of a sequence.
#pragma once

#include "compression/sequences/sequence.h"
#include "hvml/compression_sequences.h"

namespace hvml::compression {

inline constexpr int32_t kNoSizeLimit = INT32_MAX;

/// Makes the current port and device those in which the sequence does its work.
Error UseCurrentWorld(Sequence& sequence);

/// Compresses the sequence's source rect of `source`, or of what `supplier` draws, as one frame.
Error CompressImage(Sequence& sequence, const PixelMapRecord& source, uint8_t* output,
                    const CompletionRecord* completion, const ProgressRecord* progress,
                    PixelSupplier supplier = nullptr);

}  // namespace hvml::compression
