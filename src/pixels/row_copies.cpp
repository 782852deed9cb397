/*
 * Supplies routines that copy a stretch of one row, picked by format and then called with columns
 * and a pixel count. The pickers turn run-time formats into template arguments, so the inner loops
 * test no formats. Copies within one format move raw bits or bytes, direct formats are converted
 * by arithmetic, and indexed pixels are looked up in the table, which the other routines ignore.
 */
#include "pixels/row_copies.h"

#include <cstring>

#include "support/pixel_format.h"

namespace hvml::pixels {
namespace {

constexpr auto kWholeByteFormats = FormatSet<PixelFormat::kIndexed8>() + kDirectFormats;

/// Copies fewer bits than would pass the end of the destination's byte.
void CopyBitRunWithinByte(const uint8_t* source, int sourceBit, uint8_t* destination, int bit, int count) {
  // An empty run must touch nothing, since its byte may lie past the end of the row.
  if (count == 0) return;
  const uint8_t* from = source + sourceBit / 8;
  const int end = sourceBit % 8 + count;
  // The second byte is read only if the run reaches it. From source bit 6, 4 bits end at 10, so a
  // shift right by 6 puts the last one lowest; at destination bit 2, `keptRight` is 2 and the mask
  // 0x3C.
  const unsigned window = from[0] << 8 | (end > 8 ? from[1] : 0);
  const int keptRight = 8 - bit % 8 - count;
  const unsigned mask = ((1u << count) - 1) << keptRight;
  uint8_t& byte = destination[bit / 8];
  byte = static_cast<uint8_t>((byte & ~mask) | (window >> (16 - end) << keptRight & mask));
}

void CopyBitRun(const uint8_t* source, int sourceBit, uint8_t* destination, int bit, int count) {
  // Bits up to the destination's next byte boundary: from bit 5, 20 bits split into a head of 3,
  // two whole bytes and a tail of 1.
  const int head = std::min(count, -bit & 7);
  CopyBitRunWithinByte(source, sourceBit, destination, bit, head);

  const int bytes = (count - head) / 8;
  const int shift = (sourceBit + head) % 8;
  const uint8_t* from = source + (sourceBit + head) / 8;
  uint8_t* to = destination + (bit + head) / 8;
  if (shift == 0) {
    std::memmove(to, from, bytes);
  } else {
    // As the shift is not 0 here, the byte at `i + 1` still holds bits of the run, even in the
    // last step.
    for (int i = 0; i < bytes; ++i) to[i] = static_cast<uint8_t>(from[i] << shift | from[i + 1] >> (8 - shift));
  }

  const int done = head + bytes * 8;
  CopyBitRunWithinByte(source, sourceBit + done, destination, bit + done, count - done);
}

template <int kDepth>
void MoveRow(const uint8_t* sourceRow, int sourceColumn, uint8_t* row, int column, int count, const PixelTable&) {
  if constexpr (kDepth < 8) {
    CopyBitRun(sourceRow, sourceColumn * kDepth, row, column * kDepth, count * kDepth);
  } else {
    constexpr int kBytes = kDepth / 8;
    std::memmove(row + column * kBytes, sourceRow + sourceColumn * kBytes, count * kBytes);
  }
}

/// Two 32-bit pixels as 5-5-5, the first in the low half. Each channel of both is moved by one operation.
constexpr uint32_t PairTo555(uint32_t first, uint32_t second) {
  // The masks keep each channel's top five bits and drop the highest byte: 0x00FF8040 becomes
  // 0x7E08.
  const uint32_t greensAndBlues = (first & 0xFFFF) | second << 16;
  const uint32_t reds = first >> 16 | (second & 0xFFFF0000);
  return (reds & 0x00F800F8) << 7 | (greensAndBlues & 0xF800F800) >> 6 | (greensAndBlues & 0x00F800F8) >> 3;
}

template <PixelFormat kFrom, PixelFormat kTo>
void ConvertRow(const uint8_t* sourceRow, int sourceColumn, uint8_t* row, int column, int count, const PixelTable&) {
  using From = Pixels<kFrom>;
  using To = Pixels<kTo>;
  const uint8_t* from = sourceRow + sourceColumn * From::kBytes;
  uint8_t* to = row + column * To::kBytes;

  int x = 0;
  if constexpr (From::kDepth > 16 && To::kDepth == 16) {
    for (; x + 1 < count; x += 2) {
      // The rotation puts the first pixel in the unit's high half. An odd last pixel is left to
      // the loop below.
      To::StoreUnit(to + x * To::kBytes, std::rotl(PairTo555(From::Load(from, x), From::Load(from, x + 1)), 16));
    }
  }
  for (; x < count; ++x) {
    if constexpr (From::kDepth == 16 && To::kDepth == 16) {
      To::Store(to, x, From::Load(from, x));
    } else {
      To::StoreWide(to, x, From::LoadWide(from, x));
    }
  }
}

template <PixelFormat kFrom, PixelFormat kTo>
void TranslateRow(const uint8_t* sourceRow, int sourceColumn, uint8_t* row, int column, int count,
                  const PixelTable& table) {
  const uint32_t* pixels = table.data();
  for (int x = 0; x < count; ++x) {
    Pixels<kTo>::Store(row, column + x, pixels[Pixels<kFrom>::Load(sourceRow, sourceColumn + x)]);
  }
}

}  // namespace

RowCopy SameFormatRowCopy(PixelFormat format) {
  // Formats of equal depth share a routine, as no pixel changes its bits.
  return WithFormat(kDrawableFormats, format,
                    []<PixelFormat kFormat>() -> RowCopy { return MoveRow<DepthOf(kFormat)>; });
}

RowCopy ConvertingRowCopy(PixelFormat direct, PixelFormat to) {
  return WithFormat(kDirectFormats, direct, [&]<PixelFormat kFrom> {
    return WithFormat(kDirectFormats, to, []<PixelFormat kTo>() -> RowCopy { return ConvertRow<kFrom, kTo>; });
  });
}

RowCopy TranslatingRowCopy(PixelFormat indexed, PixelFormat to) {
  // Targets are limited to whole-byte pixels, so no store has to preserve a neighbour's bits.
  return WithFormat(kIndexedFormats, indexed, [&]<PixelFormat kFrom> {
    return WithFormat(kWholeByteFormats, to, []<PixelFormat kTo>() -> RowCopy { return TranslateRow<kFrom, kTo>; });
  });
}

}  // namespace hvml::pixels
