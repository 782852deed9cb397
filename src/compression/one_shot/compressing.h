// Compressing single images, from pixels or from other compressed data.
#pragma once

#include "hvml/compressed_images.h"

namespace hvml::compression {

// The result is written to data with no limit on its size, so the caller must provide enough room
// beforehand.
Error CompressImageData(PixelMapHandle source, const Rect* sourceRect, CodecQuality quality, FourCc codecType,
                        ImageDescriptionHandle description, uint8_t* data);

// A null sourceRect means the bounds of the source; source, description and data are required.
Error CompressImageDataFull(PixelMapHandle source, const Rect* sourceRect, int16_t depth, CodecQuality quality,
                            FourCc codecType, CodecChoice codec, ColorTableHandle colors, uint16_t callerFlags,
                            int32_t bufferSize, const FlushRecord* flush, const ProgressRecord* progress,
                            ImageDescriptionHandle description, uint8_t* data);

// The accuracy applies to decompressing the source, the quality to compressing the result.
Error RecompressImage(ImageDescriptionHandle sourceDescription, const uint8_t* sourceData, int16_t depth,
                      ColorTableHandle colors, CodecQuality accuracy, CodecQuality quality, FourCc codecType,
                      CodecChoice codec, ImageDescriptionHandle description, uint8_t* data);

// Draws part of the image being recompressed into the current world, whatever that is at the time.
Error DecompressWithSharedParams(const Rect* sourceRect, const Rect* destinationRect);

}  // namespace hvml::compression
