/*
 * Converts image rows between their stored forms and plain pixels, one row at a time.
 * RowLayout::Of settles the form from an image's header, and Read, Skip and Pack go by that
 * layout. Read and Skip get a packed row's stored size from the same helper, so both leave the
 * stream at the next row. Packed bytes and sorted planes pass through two buffers that later rows
 * reuse.
 */
#include "imaging/pictures/pixel_rows.h"

#include "support/row_packing.h"

namespace hvml::imaging {
namespace {

constexpr size_t kShortestPackedRow = 8;
/// Longer rows have a count of two bytes.
constexpr size_t kLongestShortRow = 250;
constexpr size_t kPixelBytes = 4;
constexpr size_t kColorBytes = 3;

bool HasLongCounts(const RowLayout& layout) { return layout.rowBytes > kLongestShortRow; }
size_t PixelsOf(const RowLayout& layout) { return layout.rowBytes / kPixelBytes; }

/// Takes the row's count from the stream, if it has one.
size_t StoredRowBytes(PictureStream& stream, const RowLayout& layout) {
  // Taking a count moves the stream, so this may run only once for a row.
  if (layout.packType == kPackNone) return layout.rowBytes;
  if (layout.packType == kPackWithoutPadByte) return PixelsOf(layout) * kColorBytes;
  return HasLongCounts(layout) ? stream.U16() : stream.U8();
}

/// Calls `move(byte of the row, byte of its planes)` for the last `components` bytes of every pixel.
template <typename Move>
void ForEachPlaneByte(const RowLayout& layout, Move move) {
  const size_t pixels = PixelsOf(layout);
  for (size_t plane = 0; plane < layout.components; ++plane) {
    // With three components the first byte of each pixel is left out: for two pixels, plane 0
    // pairs row bytes 1 and 5 with plane bytes 0 and 1.
    const size_t place = kPixelBytes - layout.components + plane;
    for (size_t x = 0; x < pixels; ++x) move(x * kPixelBytes + place, plane * pixels + x);
  }
}

}  // namespace

RowLayout RowLayout::Of(const PixelMapRecord& header) {
  const size_t rowBytes = header.rowBytes & ~kPixelMapMark;
  if (rowBytes < kShortestPackedRow) return {kPackNone, rowBytes};
  if (!(header.rowBytes & kPixelMapMark) || header.pixelType == kIndexedPixels) return {kPackByteRuns, rowBytes};
  return {header.packType, rowBytes, static_cast<size_t>(header.componentCount)};
}

int16_t PackTypeForRecording(const PixelMapRecord& map) {
  if (map.pixelType == kIndexedPixels) return map.packType;
  if (map.packType == kPackNone || static_cast<size_t>(map.RowBytes()) < kShortestPackedRow) return kPackNone;
  if (map.pixelSize == 16) return kPackWordRuns;

  // The other two forms leave out the first byte of every four.
  const bool isArgb = map.pixelSize == 32 && !IsFourCharacterFormat(map.pixelFormat);
  if (isArgb && map.packType == kPackWithoutPadByte) return kPackWithoutPadByte;
  // Planes cover whole pixels only: of a row of 30 bytes they would lose the last two.
  const bool keepsAll = map.componentCount == 4 && map.RowBytes() % kPixelBytes == 0;
  return keepsAll || (isArgb && map.componentCount == 3) ? kPackPlanes : kPackNone;
}

void RowPacker::Read(PictureStream& stream, const RowLayout& layout, ByteSpan row) {
  if (layout.packType == kPackNone) return stream.Read(row);
  // The zeros remain wherever no form writes, as in the first byte of each pixel when there are
  // three planes. A pack type outside the cases below leaves the whole row zero.
  std::ranges::fill(row, 0);
  if (!stored_.Resize(StoredRowBytes(stream, layout))) return stream.Fail(Error::kOutOfMemory);
  stream.Read(stored_);

  ByteReader stored(stored_);
  switch (layout.packType) {
    case kPackByteRuns: return UnpackRow(stored, row);
    case kPackWordRuns: return UnpackWordRow(stored, row);
    case kPackWithoutPadByte:
      for (size_t x = 0; x < PixelsOf(layout); ++x) StoreBig<uint32_t>(&row[x * kPixelBytes], stored.U24());
      return;
    case kPackPlanes:
      if (!planes_.Resize(layout.components * PixelsOf(layout))) return stream.Fail(Error::kOutOfMemory);
      UnpackRow(stored, planes_);
      return ForEachPlaneByte(layout, [&](size_t inRow, size_t inPlanes) { row[inRow] = planes_[inPlanes]; });
  }
}

void RowPacker::Skip(PictureStream& stream, const RowLayout& layout) { stream.Skip(StoredRowBytes(stream, layout)); }

ByteView RowPacker::Pack(const RowLayout& layout, ByteView row) {
  // The result is the caller's own bytes here, not a copy.
  if (layout.packType == kPackNone) return row;
  if (!stored_.Resize(sizeof(uint16_t) + MaxPackedRowSize(row.size()))) return {};
  ByteWriter stored(stored_);
  if (layout.packType == kPackWithoutPadByte) {
    for (size_t x = 0; x < PixelsOf(layout); ++x) stored.U24(LoadBig<uint32_t>(&row[x * kPixelBytes]));
    return stored.Written();
  }

  if (layout.packType == kPackPlanes) {
    if (!planes_.Resize(layout.components * PixelsOf(layout))) return {};
    ForEachPlaneByte(layout, [&](size_t inRow, size_t inPlanes) { planes_[inPlanes] = row[inRow]; });
    row = planes_;
  }
  // Holds the place of the count, which is known only after packing.
  stored.U16(0);
  layout.packType == kPackWordRuns ? PackWordRow(row, stored) : PackRow(row, stored);
  stored.Patch<uint16_t>(0, stored.Size() - sizeof(uint16_t));
  // The count has its high byte first, and a short row drops that byte: a packed size of 40,
  // written as 00 28 in hex, is stored as 28 alone.
  return stored.Written().subspan(HasLongCounts(layout) ? 0 : 1);
}

}  // namespace hvml::imaging
