/*
 * Describes areas of pixels so that the engine can reach them without knowing their format. For
 * memory, the format is looked up once, when the description is made, and picks a table of read,
 * write and fill routines compiled for that format. Those routines trust that a run lies inside
 * the bounds; the functions for a single pixel at the end check this themselves.
 */
#include "pixels/bits_description.h"

#include <algorithm>
#include <cstring>

#include "support/geometry.h"
#include "support/pixel_format.h"

namespace hvml::pixels {
namespace {

template <PixelFormat kFormat>
struct MemoryAccess {
  using Format = Pixels<kFormat>;
  static constexpr int kDepth = Format::kDepth;
  // At 2 bits a byte holds 4 pixels; from 8 bits up this is 1.
  static constexpr int kPerByte = kDepth < 8 ? 8 / kDepth : 1;
  /// Below this many pixels a plain loop fills faster than copying does.
  static constexpr int kShortFill = 32;

  static void Read(const BlitBitsDescription& bits, int x, int y, PixelSpan pixels) {
    const uint8_t* row = bits.Row(y);
    int column = bits.Column(x);
    for (uint32_t& pixel : pixels) pixel = Format::Load(row, column++);
  }

  static void Write(const BlitBitsDescription& bits, int x, int y, PixelView pixels) {
    uint8_t* row = bits.Row(y);
    int column = bits.Column(x);
    const int end = column + static_cast<int>(pixels.size());
    const uint32_t* next = pixels.data();
    if constexpr (kDepth < 8) {
      // Whole bytes may be packed only where all their pixels belong to the run. At 1 bit, 20
      // pixels from column 5 are stored as 3 single ones, 2 packed bytes and 1 single one.
      for (; column < end && column % kPerByte != 0; ++column) Format::Store(row, column, *next++);
      for (; end - column >= kPerByte; column += kPerByte, next += kPerByte) row[column / kPerByte] = PackByte(next);
    }
    for (; column < end; ++column) Format::Store(row, column, *next++);
  }

  static void Fill(const BlitBitsDescription& bits, int x, int y, int count, uint32_t pixel) {
    uint8_t* row = bits.Row(y);
    int column = bits.Column(x);
    const int end = column + count;
    if constexpr (kDepth <= 8) {
      for (; column < end && column % kPerByte != 0; ++column) Format::Store(row, column, pixel);
      const int bytes = (end - column) / kPerByte;
      // The multiplication repeats the index across the byte. At 2 bits the factor is 0xFF / 3 =
      // 0x55, so index 2 becomes 0xAA.
      std::memset(row + column / kPerByte, (pixel & kIndexBits) * (0xFF / kIndexBits), bytes);
      for (column += bytes * kPerByte; column < end; ++column) Format::Store(row, column, pixel);
    } else {
      uint8_t* first = row + column * Format::kBytes;
      int done = std::min(count, kShortFill);
      for (int i = 0; i < done; ++i) Format::Store(first, i, pixel);
      // Copies what is already filled, doubling it each time, so source and target never overlap.
      // For 100 pixels, 32 are stored singly, then 32 and 36 are copied.
      for (; done < count; done *= 2) {
        std::memcpy(first + done * Format::kBytes, first, std::min(done, count - done) * Format::kBytes);
      }
    }
  }

  static constexpr PixelAccess kTable = {Read, Write, Fill};

 private:
  // The depth is capped at 8 because shifting a 32-bit one by 32 would be undefined.
  static constexpr uint32_t kIndexBits = (1u << std::min(kDepth, 8)) - 1;

  static uint8_t PackByte(const uint32_t* pixels) {
    uint32_t byte = 0;
    // The first pixel ends up in the top bits: at 4 bits, 0xA and 0x3 give 0xA3.
    for (int i = 0; i < kPerByte; ++i) byte = byte << kDepth | (pixels[i] & kIndexBits);
    return static_cast<uint8_t>(byte);
  }
};

int CanonicalDepth(PixelFormat format) { return DepthOf(format) == 24 ? 32 : DepthOf(format); }

}  // namespace

PixelFormat DrawableFormat(PixelFormat code, int pixelSize) {
  // A direct format's code counts if its depth equals the pixel size; a 24-bit code counts with
  // any size. Otherwise the size decides, and one that has no drawable format falls back to one
  // bit.
  if (kDirectFormats.Has(code) && (DepthOf(code) == pixelSize || k24BitFormats.Has(code))) return code;
  const PixelFormat bySize = FormatOfDepth(pixelSize);
  return kDrawableFormats.Has(bySize) ? bySize : PixelFormat::kIndexed1;
}

BlitBitsDescription DescribePixels(void* baseAddress, int rowBytes, const Rect& bounds, PixelFormat format) {
  // Rounds down to whole pixels: 10 bytes at 24 bits have room for 3 columns. A null address has
  // room for none, which leaves the bounds empty.
  const int room = baseAddress ? rowBytes * 8 / DepthOf(format) : 0;
  return {
      .baseAddress = static_cast<uint8_t*>(baseAddress),
      .rowBytes = rowBytes,
      .bounds = RectOf(bounds.top, bounds.left, bounds.bottom, std::min<int>(bounds.right, bounds.left + room)),
      .format = format,
      .depth = CanonicalDepth(format),
      .access =
          WithFormat(kDrawableFormats, format, []<PixelFormat kFormat> { return &MemoryAccess<kFormat>::kTable; }),
  };
}

BlitBitsDescription DescribeBitMap(void* baseAddress, int rowBytes, const Rect& bounds) {
  BlitBitsDescription bits = DescribePixels(baseAddress, rowBytes, bounds, PixelFormat::kIndexed1);
  bits.colorTable = kStandardOneBitColorTable;
  return bits;
}

// Keeps the address of `access`, which must therefore outlive the description. There is no base
// address, so Row must not be used on the result.
BlitBitsDescription DescribeHostPixels(const PixelAccess& access, const Rect& bounds, PixelFormat format) {
  return {.bounds = bounds, .format = format, .depth = CanonicalDepth(format), .access = &access, .isHostDrawn = true};
}

uint32_t ReadPixelValue(const BlitBitsDescription& bits, Point where) {
  uint32_t pixel = 0;
  if (Contains(bits.bounds, where)) bits.Read(where.h, where.v, {&pixel, 1});
  return pixel;
}

void WriteDestPixelValue(const BlitBitsDescription& bits, Point where, uint32_t pixel) {
  if (Contains(bits.bounds, where)) bits.Write(where.h, where.v, {&pixel, 1});
}

}  // namespace hvml::pixels
