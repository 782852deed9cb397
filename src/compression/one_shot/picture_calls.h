// The calls that compress and draw whole pictures: they find the compressor and the progress, and pass the work on.
#pragma once

#include "hvml/picture_compression.h"

namespace hvml::compression {

Error CompressPictureHandle(PictureHandle source, PictureHandle destination, CodecQuality quality, FourCc codecType);
Error CompressPictureHandleFull(PictureHandle source, PictureHandle destination, int16_t depth, ColorTableHandle colors,
                                CodecQuality quality, uint8_t dithering, bool recompress,
                                const ProgressRecord* progress, FourCc codecType, CodecChoice codec);

Error CompressPictureFileData(int16_t sourceFile, int16_t destinationFile, CodecQuality quality, FourCc codecType);
Error CompressPictureFileDataFull(int16_t sourceFile, int16_t destinationFile, int16_t depth, ColorTableHandle colors,
                                  CodecQuality quality, uint8_t dithering, bool recompress,
                                  const ProgressRecord* progress, FourCc codecType, CodecChoice codec);

Error DrawPictureFromFile(int16_t file, const Rect* frame, const ProgressRecord* progress);
Error DrawPictureTrimmed(PictureHandle picture, const Rect* frame, RegionHandle trim, uint8_t dithering,
                         const ProgressRecord* progress);
Error DrawPictureFileTrimmed(int16_t file, const Rect* frame, RegionHandle trim, uint8_t dithering,
                             const ProgressRecord* progress);

}  // namespace hvml::compression
