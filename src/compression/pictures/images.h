// The forms that an image takes on its way into and out of a picture.
#pragma once

#include <optional>

#include "compression/pictures/records.h"
#include "hvml/compressed_images.h"
#include "hvml/pixel_formats.h"
#include "imaging/scopes.h"
#include "support/buffer.h"
#include "support/result.h"

namespace hvml::compression {

/// The largest depth number, that of 8-bit grey.
inline constexpr int16_t kDeepestDepth = kGrayDepthBias + 8;

/// Compressed data that belong to someone else.
struct CompressedImage {
  ImageDescriptionHandle description = nullptr;
  const uint8_t* data = nullptr;
  int32_t bufferSize = 0;
  DataLoadingRecord loading = {};
  ProgressRecord progress = {};

  /// Nothing for a map of real pixels.
  static std::optional<CompressedImage> In(const PixelMapRecord* map);

  const DataLoadingRecord* Loading() const { return loading.routine ? &loading : nullptr; }
  const ProgressRecord* Progress() const { return progress ? &progress : nullptr; }
};

/// A compressed image that owns its description and all of its data.
struct StoredImage {
  OwnedHandleTo<ImageDescription> description;
  Buffer<uint8_t> data;

  /// Bytes read from a picture, with the description in host order.
  static Result<StoredImage> From(ImageBytes&& bytes);

  CompressedImage View() const { return {description.Get(), data.data(), static_cast<int32_t>(data.size())}; }
  Result<PixelMapRecord> AsMap() const;
};

/// Any kind of map, for the calls that want the handle of a pixel map. The pixels stay the caller's.
class MapHandle {
 public:
  static Result<MapHandle> Of(const BitMapRecord* bits);

  PixelMapHandle Get() const { return map_.Get(); }
  const PixelMapRecord& Map() const { return **map_.Get(); }
  /// With the grey depths told apart.
  int16_t Depth() const;

 private:
  OwnedHandleTo<PixelMapRecord> map_;
  OwnedColorTable blackAndWhite_;
};

struct Encoding {
  FourCc codecType;
  CodecChoice codec = kFirstCodec;
  int16_t depth = 0;
  CodecQuality quality = kQualityLossless;
  ColorTableHandle colors = nullptr;
};

/// Fills `description`. Without `flush`, `output` has room for the most that the codec may make of the pixels; with
/// it, the codec hands `flush` what it made whenever `output` is full.
Error CompressPixels(const MapHandle& source, const Rect& rect, const Encoding& encoding,
                     ImageDescriptionHandle description, ByteSpan output, const FlushRecord* flush = nullptr);

/// The part of a matte that counts; empty when there is no matte.
inline Rect MatteArea(const PixelMapRecord* matte, const Rect* rect) {
  if (!matte) return {};
  return rect ? *rect : matte->bounds;
}

}  // namespace hvml::compression
