#include "pixels/pattern.h"

#include <algorithm>
#include <bit>

#include "pixels/transfer.h"
#include "support/byte_order.h"
#include "support/geometry.h"

namespace hvml::pixels {
namespace {

constexpr int kUnitBits = 8 * TileLayout::kUnitBytes;
constexpr size_t kPatternSide = 8;

/// Continues the first `period` items to the end.
template <typename T>
void Repeat(std::span<T> items, size_t period) {
  for (size_t i = period; i < items.size(); ++i) items[i] = items[i - period];
}

BlitBitsDescription DescribeTile(const TileLayout& layout, ByteSpan tile) {
  const int width = std::max(layout.width, kUnitBits / layout.depth);
  return DescribePixels(tile.data(), layout.RowBytes(), RectOfSize(width, layout.height), FormatOfDepth(layout.depth));
}

/// Repeats a small pattern until each row is a whole unit and the tile has its least size.
void PadTile(const TileLayout& layout, ByteSpan tile) {
  const BlitBitsDescription bits = DescribeTile(layout, tile);
  for (int y = 0; y < layout.height; ++y) {
    for (int x = layout.width; x < bits.bounds.right; ++x) {
      WriteDestPixelValue(bits, PointAt(x, y), ReadPixelValue(bits, PointAt(x - layout.width, y)));
    }
  }
  Repeat(tile, layout.height * layout.RowBytes());
}

}  // namespace

Pattern AlignedBits(const Pattern& bits, Point origin) {
  Pattern aligned;
  constexpr int kSideMask = kPatternSide - 1;
  for (int row = 0; row < static_cast<int>(kPatternSide); ++row) {
    // A row is read from its high bit, so turning it right moves each column to the right.
    aligned.rows[row] = std::rotr(bits.rows[(row - origin.v) & kSideMask], origin.h & kSideMask);
  }
  return aligned;
}

Error ExpandColorPattern(const BlitBitsDescription& image, int mode, const BlitBitsDescription& destination,
                         const DeviceColors& device, const TileLayout& layout, ByteSpan tile) {
  BlitJob job = {
      .destination = DescribeTile(layout, tile),
      .device = device,
      .mode = mode,
      .source = image,
      .requestedSourceRect = image.bounds,
      .requestedDestinationRect = RectOfSize(layout.width, layout.height),
  };
  job.destination.colorTable = destination.colorTable;
  // Search routines have a say in a table of colours, but not in an image's pixels one by one.
  if (!image.IsIndexed() || mode != kModeCopy) job.device.hasSearchRoutines = false;

  const Error outcome = ClipTransferToMaps(job) ? DrawTransfer(job) : Error::kNone;
  PadTile(layout, tile);
  return outcome;
}

void ExpandPixels(PixelView pixels, const TileLayout& layout, ByteSpan tile) {
  const BlitBitsDescription bits = DescribeTile(layout, tile);
  for (int y = 0; y < layout.height; ++y) bits.Write(0, y, pixels.subspan(y * layout.width, layout.width));
  PadTile(layout, tile);
}

void RotateTileColumns(const TileLayout& layout, int pixels, ByteSpan tile) {
  const size_t rowBytes = layout.RowBytes();
  const size_t rowBits = rowBytes * 8;
  const size_t bits = static_cast<size_t>(pixels) * layout.depth % rowBits;
  if (bits == 0) return;

  const size_t wholeBytes = bits / 8;
  const int restBits = static_cast<int>(bits % 8);
  const size_t filled = static_cast<size_t>(layout.height) * rowBytes;
  for (size_t start = 0; start < filled; start += rowBytes) {
    const std::span row = tile.subspan(start, rowBytes);
    std::rotate(row.begin(), row.begin() + wholeBytes, row.end());
    if (restBits == 0) continue;
    const uint8_t first = row[0];
    for (size_t i = 0; i < rowBytes; ++i) {
      const uint8_t next = i + 1 < rowBytes ? row[i + 1] : first;
      row[i] = static_cast<uint8_t>(row[i] << restBits | next >> (8 - restBits));
    }
  }
  // The rows that pad the tile to its least size repeat the turned rows.
  Repeat(tile, filled);
}

TileRows::TileRows(const TileLayout& layout, int top, int tileTop)
    : top_(top),
      rowBytes_(layout.RowBytes()),
      sizeMask_(layout.SizeMask()),
      isPowerOfTwo_(std::has_single_bit(static_cast<uint64_t>(layout.Bytes()))),
      first_(static_cast<uint32_t>(top - tileTop) * rowBytes_ & sizeMask_),
      offset_(first_) {}

uint32_t TileRows::OffsetOf(int y) {
  const int row = y - top_;
  // The mask then wraps like the size, and the offset needs no walk.
  if (isPowerOfTwo_) return (first_ + static_cast<uint32_t>(row) * rowBytes_) & sizeMask_;
  if (row < row_) {
    row_ = 0;
    offset_ = first_;
  }
  for (; row_ < row; ++row_) offset_ = (offset_ + rowBytes_) & sizeMask_;
  return offset_;
}

void ReadTile(const BlitPattern& pattern, int column, uint32_t rowOffset, PixelSpan pixels) {
  const TileLayout& layout = pattern.layout;
  const uint32_t rowBytes = layout.RowBytes();
  const uint32_t columnMask = layout.ColumnMask();
  // The masks allow a unit past the end of a tile whose size is no power of two.
  const size_t lastUnit = pattern.tile.size() - TileLayout::kUnitBytes;
  const size_t rowStart = std::min<size_t>(rowOffset, lastUnit);
  const size_t period = std::bit_ceil(rowBytes) * 8 / layout.depth;

  uint32_t bit = column * layout.depth;
  for (uint32_t& pixel : pixels.first(std::min(pixels.size(), period))) {
    const auto unit = LoadBig<uint32_t>(&pattern.tile[std::min(rowStart + (bit / 8 & columnMask), lastUnit)]);
    pixel = unit << bit % kUnitBits >> (kUnitBits - layout.depth);
    bit += layout.depth;
  }
  Repeat(pixels, period);
}

void ReadPatternBits(const Pattern& bits, int x, int y, uint32_t setPixel, uint32_t clearPixel, PixelSpan pixels) {
  uint8_t row = std::rotl(bits.rows[y & (kPatternSide - 1)], x & (kPatternSide - 1));
  for (uint32_t& pixel : pixels.first(std::min(pixels.size(), kPatternSide))) {
    row = std::rotl(row, 1);
    pixel = row & 1 ? setPixel : clearPixel;
  }
  Repeat(pixels, kPatternSide);
}

}  // namespace hvml::pixels
