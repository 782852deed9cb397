/*
 * Prepares pixel maps and masks for codecs. A map is copied with its pixels locked and its format
 * filled in, and CodecMap ties that lock to a scope by putting the old state back at its end. A
 * mask is drawn from a region into a storage block that stays in the mask record and is reused
 * while its size is the same. In both cases a null base address tells the caller that there are no
 * bits to use.
 */
#include "compression/transfer/codec_maps.h"

#include <cstring>

#include "compression/manager/services.h"
#include "core/handles.h"
#include "imaging/regions/regions.h"
#include "imaging/regions/row_walker.h"
#include "support/buffer.h"
#include "support/matrix.h"

namespace hvml::compression {
namespace {

/// Whole words, and at least 31 bits to spare.
int MaskRowBytes(int width) { return (width + 62) / 32 * 4; }

/// The block, locked; null when there is no room.
uint8_t* ReadyStorage(TemporaryMaskBitMap& mask, int32_t size) {
  const Handle old = mask.storage;
  // A handle whose data is gone, as after a purge, is replaced like one of the wrong size.
  if (!old || !old.Data() || HandleLogicalSize(old) != size) {
    if (old) ReleaseHandle(old);
    mask.storage = AllocateHandle(size);
  }
  const Handle storage = mask.storage;
  if (!storage) return nullptr;
  LockHandle(storage);
  MarkHandlePurgeable(storage);
  return storage.Data();
}

Error PaintRegion(RegionHandle region, Point origin, const BitMapRecord& bits) {
  const int left = bits.bounds.left + origin.h;
  const int right = bits.bounds.right + origin.h;
  Buffer<uint8_t> row;
  if (!row.Resize(imaging::RegionRowWalker::MaskBytes(right, left))) return Error::kOutOfMemory;

  imaging::RegionRowWalker walker(imaging::ViewOf(region), row, left, right, left);
  for (int y = 0; y < bits.bounds.Height(); ++y) {
    // With bounds at (0, 0) and an origin 40 across and 10 down, the first mask row is row 10 of
    // the region, and its first bit is column 40.
    walker.Seek(bits.bounds.top + origin.v + y);
    std::ranges::copy(row, bits.baseAddress + y * bits.rowBytes);
  }
  return Error::kNone;
}

}  // namespace

int32_t CopyPixMapDescription(PixelMapRecord* copy, PixelMapHandle map) {
  int32_t state = kPixelsWereNotLocked;
  if ((*map)->version == kPixelsInHandle) {
    // The state is read before locking, or the caller would later restore the lock itself.
    state = GetWorldPixelsState(map);
    LockWorldPixels(map);
  }

  *copy = **map;
  if (copy->version == kPixelsInHandle) copy->baseAddress = nullptr;  // They have been purged.
  copy->rowBytes &= ~kPixelMapMark;
  copy->version = kPixelsFixed;
  if (copy->pixelFormat == PixelFormat::kNone) copy->pixelFormat = FormatOfDepth(copy->pixelSize);
  return state;
}

// Locking changes the record, but only until the end of the scope.
CodecMap::CodecMap(const PixelMapRecord& map)
    : original_(const_cast<PixelMapRecord*>(&map)), pixelsState_(CopyPixMapDescription(&copy_, &original_)) {}

CodecMap::~CodecMap() {
  if (pixelsState_ != kPixelsWereNotLocked) SetWorldPixelsState(&original_, pixelsState_);
}

DecompressParams WholeFrameParams(const Rect& from, const TransformMatrix3x3& matrix, const Rect& to) {
  constexpr uint32_t kAllIsNew = kBandOfFirstFrame | kBandHasNewFormat | kBandHasNewMatrix | kBandHasNewSourceRect |
                                 kBandHasNewMask | kBandHasNewMode | kBandHasNewColorTable | kBandHasNewDestination;
  // The result points to `matrix` rather than copying it, so the matrix must outlive the params.
  return {
      .endLine = from.Height(),
      .conditions = kBandIsFirst | kBandIsLast | kAllIsNew,
      .sourceRect = from,
      .matrix = &matrix,
      .scaleClass = ScaleClassOf(from.Width(), from.Height(), to.Width(), to.Height()),
      .matrixKind = static_cast<uint8_t>(math::MatrixKindOf(matrix)),
      .destinationRect = to,
  };
}

bool DrawsInFormatOf(const PixelMapRecord& map, int16_t wantedDepth, PixelFormatList wantedFormats) {
  // A depth other than 0 decides alone, and the format list is not looked at.
  if (wantedDepth != 0) return wantedDepth == map.pixelSize;
  if (!wantedFormats) return false;
  for (const PixelFormat* format = *wantedFormats; format && *format != PixelFormat::kNone; ++format) {
    if (*format == map.pixelFormat) return true;
  }
  return false;
}

void MakeTemporaryPixMap(RegionHandle region, TemporaryMaskBitMap* mask, Point origin) {
  BitMapRecord& bits = mask->bits;
  bits.baseAddress = nullptr;
  if (bits.bounds.IsEmpty()) return;

  // A width of 33 gives 95 / 32 = 2 words, which is 8 bytes: 64 bits, 31 of them to spare.
  bits.rowBytes = MaskRowBytes(bits.bounds.Width());
  const int32_t size = bits.rowBytes * bits.bounds.Height();
  bits.baseAddress = ReadyStorage(*mask, size);
  if (!bits.baseAddress) return;

  std::memset(bits.baseAddress, 0, size);
  // On failure the storage stays in the record, so ReleaseMaskBits still has to be called.
  if (region && Failed(PaintRegion(region, origin, bits))) bits.baseAddress = nullptr;
}

void ReleaseMaskBits(TemporaryMaskBitMap& mask) {
  if (const Handle storage = mask.storage) ReleaseHandle(storage);
  mask = {};
}

}  // namespace hvml::compression
