// Questions that a host puts to a codec, which is opened for each.
#pragma once

#include "hvml/codec_search.h"

namespace hvml::compression {

// The source may be null, and so may each of the three result pointers.
Error QueryCompressionCost(PixelMapHandle source, const Rect* rect, int16_t depth, FourCc codecType, CodecChoice codec,
                           CodecQuality* spatialQuality, CodecQuality* temporalQuality, uint32_t* time);
// Fails without a source or a size; a depth of 0 means the source's own.
Error QueryMaxCompressedSize(PixelMapHandle source, const Rect* rect, int16_t depth, CodecQuality quality,
                             FourCc codecType, CodecChoice codec, int32_t* size);
// The sequence must be open, and supplies the type, rectangle, depth and quality.
Error QueryMaxSizeWithSources(SequenceId sequence, PixelMapHandle source, int32_t* size);

Error MeasureCompressedImageSize(ImageDescriptionHandle description, const uint8_t* data, int32_t bufferSize,
                                 const DataLoadingRecord* dataLoading, int32_t* size);
// The rectangle is required and is passed on to the codec as a pointer.
Error TrimCompressedImageData(ImageDescriptionHandle description, const uint8_t* input, int32_t inputSize,
                              const DataLoadingRecord* dataLoading, uint8_t* output, int32_t outputSize,
                              const FlushRecord* flush, Rect* rect, const ProgressRecord* progress);

// A null rectangle stands for the whole bounds of the pixels.
Error MeasureImageSimilarity(PixelMapHandle pixels, const Rect* rect, ImageDescriptionHandle description,
                             const uint8_t* data, Fixed* similarity);
// Uses the caller's open decompressor and leaves it open. Once the pointers are accepted, the
// similarity is 0 on any failure.
Error CompareImageWithData(PixelMapHandle pixels, const Rect* rect, ImageDescriptionHandle description,
                           const uint8_t* data, Fixed* similarity, ComponentInstance decompressor);

}  // namespace hvml::compression
