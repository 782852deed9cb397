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

/// The map's four-character format if it has one, and otherwise its pixel size.
inline PixelFormat LayoutOf(const PixelMapRecord& map) {
  return IsFourCharacterFormat(map.pixelFormat) ? map.pixelFormat : FormatOfDepth(map.pixelSize);
}

/// What a decompressor outside any sequence must be told to draw `from` at `to` in one band, for the first time.
DecompressParams WholeFrameParams(const Rect& from, const TransformMatrix3x3& matrix, const Rect& to);

/// Whether a decompressor that has been prepared, and has answered with this depth and list, can draw into `map`.
bool DrawsInFormatOf(const PixelMapRecord& map, int16_t wantedDepth, PixelFormatList wantedFormats);

void MakeTemporaryPixMap(RegionHandle region, TemporaryMaskBitMap* mask, Point origin);

/// Frees the storage and clears the record.
void ReleaseMaskBits(TemporaryMaskBitMap& mask);

}  // namespace hvml::compression
