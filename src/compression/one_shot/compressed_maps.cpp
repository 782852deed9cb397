/*
 * Packs a compressed image into a record that passes for a pixel map, and unpacks it again. Writer
 * and reader share one private layout laid over the pixel map record, with the pack type as the
 * mark by which the reader knows a disguised image. The record borrows the description, the data
 * and the colour-independent loading details, so these must stay valid until the drawing is over.
 */
#include "compression/one_shot/compressed_maps.h"

#include "compression/descriptions/descriptions.h"
#include "support/geometry.h"

namespace hvml::compression {
namespace {

#pragma pack(push, 2)

/// Laid over a PixelMapRecord. The fields that have the same names there mean the same.
struct CompressedPixMap {
  const uint8_t* data;
  uint16_t rowBytes;
  Rect bounds;
  int16_t version;
  int16_t packType;
  ImageDescriptionHandle description;
  ProgressRecord progress;
  int16_t pixelType;
  int16_t pixelSize;
  void* dataLoadingRefCon;
  DataLoadingRoutine dataLoadingRoutine;
  ColorTableHandle colorTable;
  int32_t bufferSize;
};

#pragma pack(pop)

// The reader tests packType through the ordinary record before it casts, so the field must lie at
// the same offset in both layouts. The bit casts check by themselves that the sizes agree.
static_assert(offsetof(CompressedPixMap, packType) == offsetof(PixelMapRecord, packType) &&
              offsetof(CompressedPixMap, pixelSize) == offsetof(PixelMapRecord, pixelSize) &&
              offsetof(CompressedPixMap, colorTable) == offsetof(PixelMapRecord, colorTable));

}  // namespace

Error WriteCompressedPixMapInfo(PixelMapRecord* map, ImageDescriptionHandle description, const uint8_t* data,
                                int32_t bufferSize, const DataLoadingRecord* dataLoading,
                                const ProgressRecord* progress) {
  if (!map || !data) return Error::kBadParameter;
  // A description that cannot be read ends the call here, before the caller's map is touched.
  const ImageDescription image = TRY(ViewOf(description)).Header();
  // With no loading record, both the routine and its refCon are stored as null.
  const DataLoadingRecord loading = dataLoading ? *dataLoading : DataLoadingRecord{};
  *map = std::bit_cast<PixelMapRecord>(CompressedPixMap{
      .data = data,
      .rowBytes = kPixelMapMark,
      .bounds = RectOfSize(image.width, image.height),
      .packType = kCompressedPackType,
      .description = description,
      .progress = progress && progress != kDefaultProgress ? *progress : ProgressRecord{},
      .pixelSize = image.depth,
      .dataLoadingRefCon = loading.refCon,
      .dataLoadingRoutine = loading.routine,
      .bufferSize = bufferSize,
  });
  return Error::kNone;
}

// Each output may be null when the caller has no use for it. On an error none of them is written,
// so they keep their earlier values.
Error ReadCompressedPixMapInfo(const PixelMapRecord* map, ImageDescriptionHandle* description, const uint8_t** data,
                               int32_t* bufferSize, DataLoadingRecord* dataLoading, ProgressRecord* progress) {
  // A bit map has no pack type to look at.
  if (!map || !(map->rowBytes & kPixelMapMark) || map->packType != kCompressedPackType) return Error::kBadParameter;

  // The fields are read from a copy, so an output that overlaps the map cannot disturb the ones
  // still to be read.
  const auto image = std::bit_cast<CompressedPixMap>(*map);
  if (description) *description = image.description;
  if (data) *data = image.data;
  if (bufferSize) *bufferSize = image.bufferSize;
  if (dataLoading) *dataLoading = {image.dataLoadingRoutine, image.dataLoadingRefCon};
  if (progress) *progress = image.progress;
  return Error::kNone;
}

}  // namespace hvml::compression
