// Small pictures that stand for a picture, a picture file or pixels.
#pragma once

#include "hvml/picture_compression.h"

namespace hvml::compression {

Error MakeThumbnailCore(PictureHandle picture, PixelMapHandle pixels, int16_t file, const Rect* sourceRect,
                        int16_t depth, PictureHandle* thumbnail, const ProgressRecord* progress);
Error PictureToThumbnail(PictureHandle picture, int16_t depth, PictureHandle thumbnail, const ProgressRecord* progress);
Error PictureFileToThumbnail(int16_t file, int16_t depth, PictureHandle thumbnail, const ProgressRecord* progress);
Error PixelsToThumbnail(PixelMapHandle pixels, const Rect* rect, int16_t depth, PictureHandle thumbnail,
                        const ProgressRecord* progress);

BitsRoutine ScanPictureBitsRoutine;
CompressedPixelsRoutine ScanPicturePixRoutine;
Error ForwardScaledProgress(ProgressMessage message, Fixed fraction, void* scaled);

}  // namespace hvml::compression
