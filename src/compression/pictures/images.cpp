/*
 * Converts images between compressed data, owned copies and pixel maps, for recording and playing
 * alike. A map that already holds compressed data is borrowed as it stands, while plain pixels go
 * through MapHandle, which supplies the handle and depth that the codec calls take. StoredImage
 * leads the other way, from bytes read to a map that can be drawn.
 */
#include "compression/pictures/images.h"

#include "hvml/color.h"

namespace hvml::compression {
std::optional<CompressedImage> CompressedImage::In(const PixelMapRecord* map) {
  CompressedImage image;
  const Error error = hvml::ReadCompressedPixMapInfo(map, &image.description, &image.data, &image.bufferSize,
                                                     &image.loading, &image.progress);
  // A failure only means that the map is not compressed, and callers go on to treat it as plain
  // pixels.
  return Failed(error) ? std::nullopt : std::optional(image);
}

Result<StoredImage> StoredImage::From(ImageBytes&& bytes) {
  StoredImage image;
  image.description.Reset(AllocateHandle(bytes.description.size()).As<ImageDescription>());
  if (!image.description) return Error::kOutOfMemory;
  std::memcpy(*image.description.Get(), bytes.description.data(), bytes.description.size());
  // The data may be empty when only the description is wanted, but AsMap() refuses such an image.
  image.data = std::move(bytes.data);
  return image;
}

Result<PixelMapRecord> StoredImage::AsMap() const {
  if (data.empty()) return Error::kBadParameter;  // A size of 0 would leave the frame to say where it ends.
  PixelMapRecord map;
  TRY(hvml::WriteCompressedPixMapInfo(&map, description.Get(), data.data(), data.size(), nullptr, nullptr));
  return map;
}

Result<MapHandle> MapHandle::Of(const BitMapRecord* bits) {
  MapHandle made;
  made.map_.Reset(AllocateRecordHandle<PixelMapRecord>());
  if (!made.map_) return Error::kOutOfMemory;

  PixelMapRecord map;
  if (const PixelMapRecord* given = AsPixelMap(bits)) {
    map = *given;
  } else {
    // The map below points at this table, so the two are kept in one object. A given pixel map
    // keeps the table it came with.
    made.blackAndWhite_.Reset(GetColorTableById(1));
    map = {.baseAddress = bits->baseAddress,
           .rowBytes = static_cast<uint16_t>(bits->rowBytes | kPixelMapMark),
           .bounds = bits->bounds,
           .horizontalResolution = kScreenResolution,
           .verticalResolution = kScreenResolution,
           .pixelSize = 1,
           .componentCount = 1,
           .componentSize = 1,
           .colorTable = made.blackAndWhite_.Get()};
  }
  **made.map_.Get() = map;
  return made;
}

int16_t MapHandle::Depth() const {
  const PixelMapRecord& map = Map();
  const auto gray = static_cast<int16_t>(map.pixelSize + kGrayDepthBias);
  // An 8-bit map whose table has the seed kGrayDepthBias + 8 reports that sum as its depth, and
  // with another seed just 8.
  const bool isGray = map.pixelSize > 1 && map.pixelSize <= 8 && map.colorTable && (*map.colorTable)->seed == gray;
  return isGray ? gray : map.pixelSize;
}

Error CompressPixels(const MapHandle& source, const Rect& rect, const Encoding& encoding,
                     ImageDescriptionHandle description, ByteSpan output, const FlushRecord* flush) {
  // Without `flush` the size goes in as 0, so the codec is not told where `output` ends.
  return hvml::CompressImageDataFull(source.Get(), &rect, encoding.depth, encoding.quality, encoding.codecType,
                                     encoding.codec, encoding.colors, 0, flush ? output.size() : 0, flush, nullptr,
                                     description, output.data());
}

}  // namespace hvml::compression
