// Pixel maps and masks in the form that codecs are given them.
#pragma once

#include "hvml/image_compression.h"
#include "support/scope.h"

namespace hvml::compression {

int32_t CopyPixMapDescription(PixelMapRecord* copy, PixelMapHandle map);

/// A map as CopyPixMapDescription describes it, whose pixels stay in place until the end of the scope.
class [[nodiscard]] CodecMap : Pinned {
 public:
  explicit CodecMap(const PixelMapRecord& map);
  ~CodecMap();

  const PixelMapRecord& operator*() const { return copy_; }
  const PixelMapRecord* operator->() const { return &copy_; }

 private:
  PixelMapRecord* original_;
  PixelMapRecord copy_;
  int32_t pixelsState_;
};

void MakeTemporaryPixMap(RegionHandle region, TemporaryMaskBitMap* mask, Point origin);

/// Frees the storage and clears the record.
void ReleaseMaskBits(TemporaryMaskBitMap& mask);

}  // namespace hvml::compression
