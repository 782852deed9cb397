// Playing a picture or a picture file with progress, another dithering, or only within a region.
#pragma once

#include "hvml/picture_compression.h"

namespace hvml::compression {

Error DrawPictureFileCore(PictureHandle picture, int16_t file, const Rect* frame, uint8_t dithering,
                          const ProgressRecord* progress, const DataLoadingRecord* dataLoading);
Error DrawTrimmedPictureCore(PictureHandle picture, int16_t file, const Rect* frame, RegionHandle trim,
                             uint8_t dithering, const ProgressRecord* progress);

}  // namespace hvml::compression
