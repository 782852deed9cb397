/*
 * Allocates, copies, describes and frees pixel maps, and finds their pixels. A map owns its colour
 * table and extension but not the pixels at its base address, so copies share pixels while each
 * keeps its own two handles.
 */
#include "imaging/ports/pixel_maps.h"

#include "hvml/codec_services.h"
#include "imaging/blocks.h"
#include "imaging/devices/devices.h"
#include "imaging/error.h"
#include "imaging/scopes.h"
#include "support/pixel_format.h"

namespace hvml::imaging {
namespace {

constexpr int kBlankTableEntries = 2;
// Rows are padded to multiples of four bytes, so the limit is rounded down to one.
constexpr int64_t kMaxPaddedRowBytes = kRowBytesMask & ~3;

/// For a part of a map, which the destination may not have yet.
template <typename Record>
Error CopyPart(Record** source, Record**& destination) {
  if (source && !destination) {
    destination = AllocateRecordHandle<Record>();
    if (!destination) return Error::kOutOfMemory;
  }
  return CopyHandleContents(source, destination);
}

}  // namespace

PixelMapHandle AllocPixelMapRecord() {
  OwnedHandleTo<PixelMapRecord> map(AllocateRecordHandle<PixelMapRecord>());
  OwnedColorTable colors(AllocateRecordHandle<ColorLookupTable>(kBlankTableEntries * sizeof(ColorTableEntry)));
  OwnedHandleTo<PixelMapExtension> extension(AllocSizedRecordHandle<PixelMapExtension>());
  if (!map || !colors || !extension) {
    SetImagingError(Error::kOutOfMemory);
    return nullptr;
  }

  // Copies the whole device record, including its handles. Those are replaced below, but the
  // device's extension flags have to be read first.
  PixelMapRecord& record = **map.Get() = MapOf(GetCurrentDisplayDevice());
  if (record.extension) (*extension.Get())->flags = (*record.extension)->flags & ~kHostDrawn;
  record.version = kPixelsPlain;
  record.horizontalResolution = record.verticalResolution = kScreenResolution;
  record.colorTable = colors.Take();
  record.extension = extension.Take();
  return map.Take();
}

void FreePixelMapHandle(PixelMapHandle map) {
  // The pixels are left alone; whoever made them must release them.
  if (map) ReleaseHandles((*map)->colorTable, (*map)->extension, map);
}

void CopyPixelMapHandle(PixelMapHandle source, PixelMapHandle destination) {
  if (!source || !destination) return SetImagingError(Error::kBadParameter);
  CopyPixelMapFields(*source, *destination);
}

void CopyPixelMapFields(const PixelMapRecord* source, PixelMapRecord* destination) {
  // Works on a copy that already holds the destination's handles, so the source's are never
  // shared. A part the destination lacks is allocated by CopyPart, and a failure is reported
  // without stopping the rest.
  PixelMapRecord copy = *source;
  copy.colorTable = destination->colorTable;
  copy.extension = destination->extension;
  Report(CopyPart(source->colorTable, copy.colorTable));
  Report(CopyPart(source->extension, copy.extension));
  *destination = copy;
}

int DepthOfFormat(PixelFormat format) {
  if (const int depth = DepthOf(format)) return depth;
  // A negative answer for an unknown format becomes 0.
  return format == PixelFormat::kNone ? 0 : std::max<int>(PixelFormatDepth(format), 0);
}

bool FitsPixelMap(const Rect& bounds, int depth) {
  return !bounds.IsEmpty() && bounds.Width() <= INT16_MAX && bounds.Height() <= INT16_MAX &&
         PaddedRowBytes(bounds.Width(), depth) <= kMaxPaddedRowBytes;
}

void DescribePixels(PixelMapRecord& map, const Rect& bounds, int depth, PixelFormat format) {
  // The old handles are read into the new value before the map is overwritten. Fields not named
  // here, such as the base address, are cleared.
  map = {.bounds = bounds,
         .horizontalResolution = kScreenResolution,
         .verticalResolution = kScreenResolution,
         .pixelFormat = format,
         .colorTable = map.colorTable,
         .extension = map.extension};
  map.rowBytes = kPixelMapMark | std::min(PaddedRowBytes(bounds.Width(), depth), kMaxPaddedRowBytes);
  map.pixelSize = depth;
  const bool direct = depth >= 16;
  map.pixelType = direct ? kDirectPixels : kIndexedPixels;
  map.componentCount = direct ? 3 : 1;
  // Depth 16 gives three components of 5 bits and depth 32 three of 8, while depth 8 gives a
  // single component of 8.
  map.componentSize = !direct ? depth : depth == 16 ? 5 : 8;
}

BitMapRecord OneBitViewOf(const PixelMapRecord& map) {
  // Dividing the row by the depth leaves one bit per pixel: 640 pixels at depth 8 take 640 bytes,
  // seen as 80. A size of 0 is treated as 1 to avoid dividing by zero.
  return {map.baseAddress, static_cast<uint16_t>(map.RowBytes() / std::max<int>(map.pixelSize, 1)), map.bounds};
}

uint8_t* PixelAddressOf(const PixelMapRecord& map) {
  if (map.version != kPixelsInHandle || !map.baseAddress) return map.baseAddress;
  // In this state the base address is really a handle, so the result holds only until the block
  // moves.
  return *reinterpret_cast<uint8_t**>(map.baseAddress);
}

}  // namespace hvml::imaging
