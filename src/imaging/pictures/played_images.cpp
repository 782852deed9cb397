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
/// Smaller seeds name built-in tables, and mean the same wherever the picture was made.
constexpr uint32_t kFirstForeignSeed = 256;

struct Band {
  OwnedHandle pixels;
  int rows;
};

Result<Band> AllocateBand(const PictureImage& image) {
  for (int rows = image.map.bounds.Height();; rows = std::max((rows + 1) / 2, kFewestBandRows)) {
    if (const Handle pixels = AllocateHandle(rows * image.RowBytes())) return Band{OwnedHandle(pixels), rows};
    if (rows <= kFewestBandRows) return Error::kOutOfMemory;
  }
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
  const Band band = TRY(AllocateBand(bits.image));
  const HandleLock lock(band.pixels.Get());

  PixelMapRecord map = bits.image.map;
  map.baseAddress = band.pixels.Get().Data();
  map.colorTable = colors.Get();
  for (int top = bounds.top; top < bounds.bottom; top += band.rows) {
    map.bounds = RectOf(top, bounds.left, std::min<int>(top + band.rows, bounds.bottom), bounds.right);
    TRY(parser.ReadRows(BytesOf(band.pixels.Get())));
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
  TRY(TryResizeHandle(pattern.data, image.map.bounds.Height() * image.RowBytes()));
  return parser.ReadRows(BytesOf(pattern.data));
}

}  // namespace hvml::imaging
