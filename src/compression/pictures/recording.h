// Writing compressed images, and matrices and mattes for plain ones, into the current port's picture.
#pragma once

#include "hvml/picture_compression.h"

namespace hvml::compression {

// The pixels are const while `rect` and `image` are not, so results can come back through those
// two beside the Error.
Error ChooseCodecForPicture(const PixelMapRecord* pixels, Rect* rect, PictureImageData* image);
// Mode, source rect, accuracy, matrix, matte rect, mask and matte match what
// ReadCompressedImageRecord takes back on replay.
Error RecordCompressedImage(ImageDescriptionHandle description, CodecQuality accuracy, int16_t mode,
                            const Rect* sourceRect, const TransformMatrix3x3* matrix, RegionHandle mask,
                            const PixelMapRecord* matte, const Rect* matteRect, const uint8_t* data, int32_t bufferSize,
                            const DataLoadingRecord* dataLoading, const ProgressRecord* progress, bool withFallback);
// Takes no accuracy or compressed data; ReadImagePlacement reads the matrix and matte back on
// replay.
Error EmitPixelsToPicture(const PixelMapRecord* image, int16_t mode, const Rect* sourceRect,
                          const TransformMatrix3x3* matrix, RegionHandle mask, const PixelMapRecord* matte,
                          const Rect* matteRect, const ProgressRecord* progress, BitsRoutine* bits);

}  // namespace hvml::compression
