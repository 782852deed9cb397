/*
 * Works on one-bit images as rows of 32 bits, finds and aligns the box of their set pixels, and
 * cuts a stored colour icon into its parts. A Tile has the same row length for every icon size, so
 * row operations need no width. The box from BoxOfSetBits, once mapped into a rectangle's
 * coordinates, is what AlignedRect moves to the edges. SplitColorIcon checks the stored headers
 * before it uses their sizes to step through the data.
 */
#include "toolbox/icons/icon_bits.h"

#include <bit>
#include <cstring>

#include "support/byte_reader.h"
#include "support/geometry.h"

namespace hvml::icons {
namespace {

/// The mask without the pixels that have a neighbour on all four sides.
uint32_t OutlineRow(const Tile& mask, int v, int height) {
  const uint32_t row = mask.Row(v);
  // The first and last rows lack a neighbour above or below, so all their pixels are outline.
  if (v == 0 || v == height - 1) return row;
  // The shifts bring in zeros, so pixels at the left and right ends count as outline too. Between
  // full rows, 01110 becomes 01010.
  return row & ~(row << 1 & row >> 1 & mask.Row(v - 1) & mask.Row(v + 1));
}

/// `choice` is a vertical IconAlignment, or the horizontal one that matches it.
int Shift(int choice, int toFirstEdge, int toSecondEdge) {
  switch (choice) {
    // With edges 0 and 32 and a box from 4 to 24, the moves are -4 and 8; their mean, 2, leaves a
    // gap of 6 on both sides.
    case kAlignIconMiddle: return (toFirstEdge + toSecondEdge) / 2;
    case kAlignIconTop: return toFirstEdge;
    case kAlignIconBottom: return toSecondEdge;
    default: return 0;
  }
}

/// The front that pixel maps and bit maps share, as it is stored.
struct StoredShape {
  explicit StoredShape(ByteReader& fields) {
    fields.Skip(sizeof(uint32_t));
    rowBytes = fields.Little<uint16_t>();
    // Braces fix the order of evaluation from left to right, which these successive reads depend
    // on.
    bounds = {.top = fields.Little<int16_t>(),
              .left = fields.Little<int16_t>(),
              .bottom = fields.Little<int16_t>(),
              .right = fields.Little<int16_t>()};
  }

  bool RowsHold(int depth) const { return !bounds.IsEmpty() && bounds.Width() * depth <= rowBytes * 8; }
  /// A one-bit image may be left out.
  bool IsSoundBitMap(int height) const {
    // The height is limited by the pixel map's because SplitColorIcon reckons the size of both
    // one-bit images with that height.
    return rowBytes == 0 || (rowBytes <= kRowBytesMask && RowsHold(1) && bounds.Height() <= height);
  }

  uint16_t rowBytes;
  Rect bounds;
};

}  // namespace

Tile Tile::FromRows(ByteView rows, int rowBytes) {
  Tile tile;
  // Rows of 2 bytes fill the left half of the tile's rows, and the rest stays clear. `rowBytes`
  // must be from 1 to kRowBytes.
  for (size_t v = 0; v < rows.size() / rowBytes; ++v)
    std::memcpy(&tile.bytes[v * kRowBytes], &rows[v * rowBytes], rowBytes);
  return tile;
}

uint32_t Tile::Row(int v) const { return LoadBig<uint32_t>(&bytes[v * kRowBytes]); }
void Tile::SetRow(int v, uint32_t pixels) { StoreBig<uint32_t>(&bytes[v * kRowBytes], pixels); }

Tile TransformedImage(const Tile& image, const Tile& mask, int height, Look::Mode mode) {
  constexpr uint32_t kCheckerboard[] = {0xAAAAAAAA, 0x55555555};
  constexpr uint32_t kSparseDots[] = {0x88888888, 0x22222222};
  Tile result;
  for (int v = 0; v < height; ++v) {
    const uint32_t row = mode == Look::kOpen ? OutlineRow(mask, v, height) : image.Row(v);
    // Dimming keeps every second pixel. The other modes add one dot in four inside the mask,
    // staggered by two pixels from row to row.
    result.SetRow(v, mode == Look::kDimmed ? row & kCheckerboard[v % 2] : row | (mask.Row(v) & kSparseDots[v % 2]));
  }
  return result;
}

Rect BoxOfSetBits(const BitMapRecord& bits) {
  std::optional<Rect> box;
  for (int v = 0; v < bits.bounds.Height(); ++v) {
    for (int h = 0; h < bits.bounds.Width(); ++h) {
      // Pixel 10 is in byte 1 under the bit 0x80 >> 2 = 0x20.
      if (!(bits.baseAddress[v * bits.rowBytes + h / 8] & 0x80 >> h % 8)) continue;
      const Rect pixel = Offset(RectOfSize(1, 1), bits.bounds.left + h, bits.bounds.top + v);
      box = Enclosing(box.value_or(pixel), pixel);
    }
  }
  return box.value_or(Rect{});
}

Rect AlignedRect(const Rect& rect, const Rect& box, int16_t alignment) {
  // The division brings the horizontal choice down to the values of the vertical one, so that
  // Shift serves both.
  const int horizontal = (alignment & kAlignIconRight) / kAlignIconCenter;
  return Offset(rect, Shift(horizontal, rect.left - box.left, rect.right - box.right),
                Shift(alignment & kAlignIconBottom, rect.top - box.top, rect.bottom - box.bottom));
}

std::optional<ColorIconParts> SplitColorIcon(ByteView resource) {
  constexpr size_t kFieldsBeforeDepth = 18;
  constexpr size_t kFieldsAfterDepth = 16;
  ByteReader fields(resource);
  StoredShape map(fields);
  // The high bits of a pixel map's row length are flags and must not count as bytes.
  map.rowBytes &= kRowBytesMask;
  fields.Skip(kFieldsBeforeDepth);
  const auto depth = fields.Little<uint16_t>();
  fields.Skip(kFieldsAfterDepth);
  const StoredShape mask(fields);
  const StoredShape bits(fields);
  fields.Skip(sizeof(uint32_t));

  const int height = map.bounds.Height();
  if (!std::has_single_bit(depth) || depth > 32 || !map.RowsHold(depth)) return std::nullopt;
  if (!mask.IsSoundBitMap(height) || !bits.IsSoundBitMap(height)) return std::nullopt;
  // For 32 rows and two images of 4 bytes a row, this skips 256 bytes after 82 bytes of headers.
  fields.Skip((uint64_t{mask.rowBytes} + bits.rowBytes) * height);

  ColorIconParts parts = {.headersAndBits = resource.first(fields.Position())};
  // A copy of the reader looks ahead for the last index, so that `fields` can still take the table
  // whole. A last index of 15 means 16 entries, and -1 means none.
  ByteReader table = fields;
  table.Skip(offsetof(ColorLookupTable, lastIndex));
  parts.colorTable = fields.Bytes(ColorLookupTable::BytesFor(std::max(table.Little<int16_t>() + 1, 0)));
  parts.pixels = fields.Bytes(uint64_t{map.rowBytes} * height);
  return fields.Ok() ? std::optional(parts) : std::nullopt;
}

}  // namespace hvml::icons
