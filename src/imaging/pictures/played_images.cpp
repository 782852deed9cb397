#include "imaging/pictures/played_images.h"

#include "imaging/blocks.h"
#include "imaging/color/color_tables.h"
#include "imaging/error.h"
#include "imaging/ports/current_port.h"
#include "imaging/scopes.h"
#include "imaging/transfer/transfer_request.h"
#include "support/rect_mapping.h"

namespace hvml::imaging {
namespace {

constexpr int kFewestBandRows = 10;
constexpr int kFirstBlockBytes = 32768;
/// Smaller seeds name built-in tables, and mean the same wherever the picture was made.
constexpr uint32_t kFirstForeignSeed = 256;

struct Band {
  OwnedHandle pixels;
  int rows;
};

Result<Band> AllocateBand(const PictureImage& image, int mostRows) {
  for (int rows = mostRows;; rows = std::max((rows + 1) / 2, kFewestBandRows)) {
    if (const Handle pixels = AllocateHandle(rows * image.RowBytes())) return Band{OwnedHandle(pixels), rows};
    if (rows <= kFewestBandRows) return Error::kOutOfMemory;
  }
}

/// The rows that a block is first given: a picture may claim far more rows than it holds, so the block grows as they
/// arrive.
int FirstRowsOf(const PictureImage& image) {
  return std::min(image.map.bounds.Height(),
                  std::max(kFewestBandRows, kFirstBlockBytes / std::max(image.RowBytes(), 1)));
}

/// Fills the block with rows, doubling it as they arrive until it holds `rows` of them or memory runs short. Answers
/// how many it holds.
Result<int> ReadGrowingRows(PictureParser& parser, Handle block, int rowBytes, int rows) {
  if (rowBytes <= 0) return rows;
  for (int read = 0;;) {
    const int held = HandleLogicalSize(block) / rowBytes;
    {
      const HandleLock lock(block);
      TRY(parser.ReadRows(BytesOf(block).subspan(static_cast<size_t>(read) * rowBytes)));
    }
    read = held;
    if (held >= rows) return held;
    const int more = std::min(rows, held * 2);
    ResizeHandle(block, more * rowBytes);
    if (HandleLogicalSize(block) != more * rowBytes) return held;
  }
}

/// The first band holds the whole image where memory allows it; otherwise the rest are drawn in bands of its size.
Result<Band> ReadFirstBand(PictureParser& parser, const PictureImage& image) {
  Band band = TRY(AllocateBand(image, FirstRowsOf(image)));
  band.rows = TRY(ReadGrowingRows(parser, band.pixels.Get(), image.RowBytes(), image.map.bounds.Height()));
  return band;
}

/// Draws the rows of the source rect that `band` has.
Error DrawBand(const PixelMapRecord& band, const step::DrawImage& bits, const Rect& destination, RegionHandle mask) {
  Rect from = bits.sourceRect;
  from.top = std::max(from.top, band.bounds.top);
  from.bottom = std::min(from.bottom, band.bounds.bottom);
  if (from.IsEmpty()) return Error::kNone;

  const DrawingPort& port = *CurrentPort();
  const Rect to = MappedRect(from, bits.sourceRect, destination);
  PixelTransferRequest request =
      TRY(NormalizeTransferRequest(AsBitMap(&band), nullptr, &port.bits, &from, nullptr, &to, bits.mode, mask));
  CallBitsRoutine(port, request);
  return ImagingError();
}

}  // namespace

Result<OwnedColorTable> MakeColorTable(const PictureImage& image) {
  if (!image.colorHeader) return OwnedColorTable();
  OwnedColorTable table(AllocColorTable(kMaxPictureColors, 0));
  if (!table) return Error::kOutOfMemory;

  ColorLookupTable& header = **table.Get() = *image.colorHeader;
  if (static_cast<uint32_t>(header.seed) >= kFirstForeignSeed) header.seed = NextColorTableSeed();
  std::ranges::copy(image.colors, header.Entries().begin());
  return table;
}

Error DrawPictureBits(PictureParser& parser, const step::DrawImage& bits, const Rect& destination, RegionHandle mask) {
  const Rect& bounds = bits.image.map.bounds;
  if (bounds.IsEmpty()) return Error::kNone;
  const OwnedColorTable colors = TRY(MakeColorTable(bits.image));
  const Band band = TRY(ReadFirstBand(parser, bits.image));
  const HandleLock lock(band.pixels.Get());

  PixelMapRecord map = bits.image.map;
  map.baseAddress = band.pixels.Get().Data();
  map.colorTable = colors.Get();
  for (int top = bounds.top; top < bounds.bottom; top += band.rows) {
    map.bounds = RectOf(top, bounds.left, std::min<int>(top + band.rows, bounds.bottom), bounds.right);
    if (top != bounds.top) TRY(parser.ReadRows(BytesOf(band.pixels.Get())));
    TRY(DrawBand(map, bits, destination, mask));
  }
  return Error::kNone;
}

Error ReadImagePattern(PictureParser& parser, const step::SetImagePattern& stored, PixelPatternRecord& pattern) {
  const PictureImage& image = stored.image;
  OwnedColorTable colors = TRY(MakeColorTable(image));
  PixelMapRecord& map = **pattern.map;
  ReleaseHandles(map.colorTable, map.extension);
  map = image.map;
  map.colorTable = colors.Take();

  pattern.type = stored.type;
  pattern.fallback = stored.fallback;
  const int height = image.map.bounds.Height();
  TRY(TryResizeHandle(pattern.data, FirstRowsOf(image) * image.RowBytes()));
  return TRY(ReadGrowingRows(parser, pattern.data, image.RowBytes(), height)) < height ? Error::kOutOfMemory
                                                                                       : Error::kNone;
}

}  // namespace hvml::imaging
