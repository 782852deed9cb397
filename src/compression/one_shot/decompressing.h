// Decompressing single images.
#pragma once

#include "hvml/compressed_images.h"

namespace hvml::compression {

Error DecompressImageData(const uint8_t* data, ImageDescriptionHandle description, PixelMapHandle destination,
                          const Rect* sourceRect, const Rect* destinationRect, int16_t mode, RegionHandle mask);

Error DecompressImageDataFull(const uint8_t* data, ImageDescriptionHandle description, PixelMapHandle destination,
                              const Rect* sourceRect, const TransformMatrix3x3* matrix, int16_t mode, RegionHandle mask,
                              PixelMapHandle matte, const Rect* matteRect, CodecQuality accuracy, CodecChoice codec,
                              int32_t bufferSize, const DataLoadingRecord* dataLoading, const ProgressRecord* progress);

Error DrawCompressedPixelsEntry(const PixelMapRecord* image, const Rect* sourceRect, const TransformMatrix3x3* matrix,
                                int16_t mode, RegionHandle mask, const PixelMapRecord* matte, const Rect* matteRect,
                                uint32_t drawingFlags);

Error DecompressImageWithTranscode(const uint8_t* data, ImageDescriptionHandle description, PixelMapHandle destination,
                                   const Rect* sourceRect, const TransformMatrix3x3* matrix, int16_t mode,
                                   RegionHandle mask, PixelMapHandle matte, const Rect* matteRect,
                                   CodecQuality accuracy, CodecChoice codec, int32_t bufferSize,
                                   const DataLoadingRecord* dataLoading, const ProgressRecord* progress,
                                   BitsRoutine* custom);

struct ImageToDraw {
  ImageDescriptionHandle description;
  const uint8_t* data;
  ComponentInstance decompressor;  ///< None leaves the choice to the manager.
  CodecQuality accuracy;
};

/// Dithers, and pays no heed to the world's regions.
Error DecompressIntoCurrentWorld(const ImageToDraw& image, const Rect& from, const Rect& to);

}  // namespace hvml::compression
