// Taking images through the compressor of a sequence.
#pragma once

#include "hvml/compression_sequences.h"

namespace hvml::compression {

/// Compresses one image, on the device that the sequence has been pointed at.
Error CompressImage(DecompressionSequence& sequence, const PixelMapRecord& source, uint8_t* output,
                    const CompletionRecord* completion, const ProgressRecord* progress,
                    PixelSupplier supplier = nullptr);

}  // namespace hvml::compression
