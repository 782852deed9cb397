// Opening compression sequences, and giving them frames.
#pragma once

#include "hvml/compression_sequences.h"

namespace hvml::compression {

// A depth of 0 and a null source rectangle take the source's. The sequence keeps the description
// handle, so it must stay valid while the sequence is in use.
Error OpenCompressionSequence(SequenceId* sequence, PixelMapHandle source, PixelMapHandle previous,
                              const Rect* sourceRect, const Rect* previousRect, int16_t depth, FourCc codecType,
                              CodecChoice codec, CodecQuality spatialQuality, CodecQuality temporalQuality,
                              int32_t keyFrameRate, ColorTableHandle colors, uint16_t callerFlags,
                              ImageDescriptionHandle description);

// The size and similarity pointers are kept in the sequence and must stay valid until the frame is
// finished.
Error CompressNextFrame(SequenceId sequence, PixelMapHandle source, const Rect* sourceRect, uint16_t callerFlags,
                        uint8_t* output, int32_t* size, uint8_t* similarity, const CompletionRecord* completion);

// Reports neither size nor similarity through the sequence's pointers.
Error CompressThroughCodec(SequenceId sequence, PixelMapHandle source, uint8_t* output,
                           const CompletionRecord* completion, const ProgressRecord* progress, PixelSupplier supplier);

}  // namespace hvml::compression
