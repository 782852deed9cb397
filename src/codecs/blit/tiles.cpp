/*
 * Turns a tile mask into horizontal spans of pixels and applies one operation to each span.
 * ForEachSpan does all the walking and clipping, so the drawing functions supply just the work for
 * one row of one run. Spans arrive in image coordinates, which serve for the source and the
 * destination alike. Where the work depends on the pixel format, the format is chosen once outside
 * the loops.
 */
#include "codecs/blit/tiles.h"

#include <bit>
#include <cstring>

#include "support/pixel_format.h"

namespace hvml::codecs {
namespace {

/// Calls `draw(destination, x, y, count)` for each row of each run of marked tiles.
template <typename Draw>
void ForEachSpan(const TileTarget& target, Draw draw) {
  const auto drawBlock = [&](int left, int top, int right, int bottom) {
    // Tiles may reach past the image or the map, so each block is cut to the area before an
    // address is formed.
    left = std::max<int>(left, target.area.left);
    right = std::min<int>(right, target.area.right);
    if (left >= right) return;
    for (int y = std::max<int>(top, target.area.top); y < std::min<int>(bottom, target.area.bottom); ++y) {
      draw(target.pixels.At(left, y, target.pixelBytes), left, y, right - left);
    }
  };
  // Without a mask the whole area is a single block.
  if (!target.mask) return drawBlock(0, 0, target.area.right, target.area.bottom);

  const int size = target.mask->tileSize;
  int top = 0;
  for (uint32_t marks : target.mask->rows) {
    for (int column = 0; marks != 0;) {
      // Neighbouring tiles are joined into one run. With marks 0x30000000 and tiles of 16, the gap
      // is 2 and the run 2, so columns 32 to 63 are drawn at once.
      const int gap = std::countl_zero(marks);
      const int run = std::countl_one(marks << gap);
      drawBlock((column + gap) * size, top, (column + gap + run) * size, top + size);
      column += gap + run;
      // The shift reaches 32 when a run ends at the last bit, as with 0xFFFFFFFF, and a 32-bit
      // shift by 32 is undefined.
      marks = static_cast<uint32_t>(uint64_t{marks} << (gap + run));
    }
    top += size;
    if (top >= target.area.bottom) break;
  }
}

}  // namespace

void CopyTiles(const TileTarget& target, SourcePlane source) {
  ForEachSpan(target, [&](uint8_t* destination, int x, int y, int count) {
    // Unlike memcpy, this allows the source row to overlap the destination.
    std::memmove(destination, source.At(x, y, target.pixelBytes), count * target.pixelBytes);
  });
}

void FillTiles(const TileTarget& target, uint32_t stored) {
  // The value is finished, so any format of its size will do to store it.
  using enum PixelFormat;
  WithFormat(FormatSet<kIndexed8, kB555, kRgb, kArgb>(), FormatOfDepth(target.pixelBytes * 8),
             [&]<PixelFormat kFormat> {
               ForEachSpan(target, [stored](uint8_t* destination, int, int, int count) {
                 for (int i = 0; i < count; ++i) Pixels<kFormat>::Put(destination, i, stored);
               });
             });
}

void ConvertTiles(const TileTarget& target, PixelFormat format, SourcePlane source, const uint32_t* entries) {
  // The format decides how many bytes Store writes, while the spans step by pixelBytes. If the two
  // disagree, nothing is drawn.
  if (DepthOf(format) != target.pixelBytes * 8) return;
  WithFormat(kDirectFormats, format, [&]<PixelFormat kFormat> {
    ForEachSpan(target, [=](uint8_t* destination, int x, int y, int count) {
      const uint8_t* indices = source.At(x, y, 1);
      for (int i = 0; i < count; ++i) Pixels<kFormat>::Store(destination, i, entries[indices[i]]);
    });
  });
}

void CompositeTiles(const TileTarget& target, SourcePlane source, SourcePlane overlay) {
  ForEachSpan(target, [=](uint8_t* destination, int x, int y, int count) {
    const uint8_t* under = source.At(x, y, 1);
    const uint8_t* over = overlay.At(x, y, 1);
    for (int i = 0; i < count; ++i) destination[i] = over[i] ? over[i] : under[i];
  });
}

uint32_t StoredFillValue(PixelFormat format, uint32_t value) {
  // An index is stored as it is; direct formats have the value packed into their own layout.
  if (!kDirectFormats.Has(format)) return value;
  return WithFormat(kDirectFormats, format, [value]<PixelFormat kFormat> { return Pixels<kFormat>::Pack(value); });
}

}  // namespace hvml::codecs
