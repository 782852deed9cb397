// Making a new picture of an old one, with its images compressed or decompressed.
#pragma once

#include "hvml/picture_compression.h"

namespace hvml::compression {

/// The destination is not touched until the new picture is whole.
Error CompressPictureCore(PictureHandle source, int16_t sourceFile, PictureHandle destination, int16_t destinationFile,
                          int16_t depth, ColorTableHandle colors, CodecQuality quality, bool recompress,
                          uint8_t dithering, const ProgressRecord* progress, FourCc codecType, CodecChoice codec,
                          ComponentInstance compressor);

BitsRoutine CompressOnePictureImage;
CompressedPixelsRoutine ProgressPixRoutine;
CompressedPixelsRoutine PictureFilePixRoutine;
void DrawPictureFilePixels(const Rect* sourceRect, const Rect* destinationRect);

}  // namespace hvml::compression
