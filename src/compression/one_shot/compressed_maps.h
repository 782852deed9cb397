// Compressed images disguised as pixel maps, for their way through a port's drawing routines.
#pragma once

#include "hvml/compressed_images.h"

namespace hvml::compression {

Error WriteCompressedPixMapInfo(PixelMapRecord* map, ImageDescriptionHandle description, const uint8_t* data,
                                int32_t bufferSize, const DataLoadingRecord* dataLoading,
                                const ProgressRecord* progress);

Error ReadCompressedPixMapInfo(const PixelMapRecord* map, ImageDescriptionHandle* description, const uint8_t** data,
                               int32_t* bufferSize, DataLoadingRecord* dataLoading, ProgressRecord* progress);

}  // namespace hvml::compression
