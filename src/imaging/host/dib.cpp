/*
 * Describes pixel maps to GDI and creates DIB sections from them. CreatePixelStorageDib fills a
 * header, lets DescribeFormat add either a colour table or channel masks, and selects the new
 * bitmap through SelectDibSection. The mask table also works backwards, in FormatWithMasks.
 * Indexed DIBs can be given new colours later without being rebuilt.
 */
#include "imaging/host/dib.h"

#include "imaging/color/color_tables.h"
#include "imaging/color/standard_tables.h"

namespace hvml::imaging {
namespace {

struct ChannelMasks {
  PixelFormat format;
  ColorMasks masks;
};

// The masks apply to a pixel read as a little-endian number. For kB555 they are those of kL555
// with the bytes swapped: 0x03E0 becomes 0xE003, a green in two pieces.
constexpr ChannelMasks kBitFieldFormats[] = {
    {PixelFormat::kL555, {0x7C00, 0x03E0, 0x001F}},
    {PixelFormat::kB555, {0x007C, 0xE003, 0x1F00}},
    {PixelFormat::kL565, {0xF800, 0x07E0, 0x001F}},
    {PixelFormat::kBgr, {0x00FF0000, 0x0000FF00, 0x000000FF}},
    {PixelFormat::kRgb, {0x000000FF, 0x0000FF00, 0x00FF0000}},
    {PixelFormat::kBgra, {0x00FF0000, 0x0000FF00, 0x000000FF}},
    {PixelFormat::kAbgr, {0xFF000000, 0x00FF0000, 0x0000FF00}},
    {PixelFormat::kRgba, {0x000000FF, 0x0000FF00, 0x00FF0000}},
    {PixelFormat::kArgb, {0x0000FF00, 0x00FF0000, 0xFF000000}},
};

using DibColors = std::array<RGBQUAD, kMaxIndexedColors>;

// Laid out like a BITMAPINFO, with room for 256 colours where that type declares one. Colours and
// masks share the place right after the header, because GDI looks there for whichever applies.
struct DibInfo {
  BITMAPINFOHEADER header;
  union {
    DibColors colors;
    DWORD masks[3];
  };
};

DibColors ColorsOf(std::span<const ColorTableEntry> entries) {
  DibColors colors = {};
  std::ranges::transform(entries.first(std::min(entries.size(), colors.size())), colors.begin(),
                         [](const ColorTableEntry& entry) {
                           // Keeps the high byte of each 16-bit component: 0x80FF becomes 0x80.
                           return RGBQUAD{HIBYTE(entry.rgb.blue), HIBYTE(entry.rgb.green), HIBYTE(entry.rgb.red), 0};
                         });
  return colors;
}

/// All black unless the map has a colour for every index, and no more.
DibColors ColorsOf(const PixelMapRecord& map) {
  const std::span entries = EntriesOf(map.colorTable);
  // A 4-bit map needs exactly 16 entries, and an 8-bit one 256.
  return entries.size() == size_t{1} << map.pixelSize ? ColorsOf(entries) : DibColors{};
}

/// False for a format that no DIB can describe.
bool DescribeFormat(const PixelMapRecord& map, DibInfo& info) {
  if (map.pixelSize <= 8) info.colors = ColorsOf(map);
  // A 24-bit BI_RGB DIB already has the layout of kBgr, so it needs no masks.
  if (map.pixelSize <= 8 || map.pixelFormat == PixelFormat::kBgr) return true;

  const auto* row = std::ranges::find(kBitFieldFormats, map.pixelFormat, &ChannelMasks::format);
  if (row == std::end(kBitFieldFormats)) return false;
  info.header.biCompression = BI_BITFIELDS;
  std::ranges::copy(row->masks, info.masks);
  return true;
}

}  // namespace

PixelFormat FormatWithMasks(int depth, const ColorMasks& masks) {
  for (const ChannelMasks& row : kBitFieldFormats) {
    // Masks alone do not decide: kBgr and kBgra share theirs, and only the depth, 24 or 32, tells
    // them apart.
    if (DepthOf(row.format) == depth && row.masks == masks) return row.format;
  }
  return PixelFormat::kNone;
}

SelectedDib CreatePixelStorageDib(const PixelMapRecord& map, HDC context) {
  DibInfo info = {{.biSize = sizeof(BITMAPINFOHEADER),
                   .biWidth = map.bounds.Width(),
                   .biHeight = -map.bounds.Height(),
                   .biPlanes = 1,
                   .biBitCount = static_cast<WORD>(map.pixelSize),
                   .biCompression = BI_RGB}};
  if (!DescribeFormat(map, info)) return {};

  void* pixels = nullptr;
  const HBITMAP bitmap =
      CreateDIBSection(context, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &pixels, nullptr, 0);
  if (!bitmap) return {};
  const SelectedDib dib = SelectDibSection(bitmap, context);
  // The caller gets no handle to this bitmap if selecting it failed, so it must be deleted here.
  // SelectDibSection cannot do that, as its bitmap may belong to its caller.
  if (!dib.pixels) DeleteObject(bitmap);
  return dib;
}

SelectedDib SelectDibSection(HBITMAP bitmap, HDC context) {
  BITMAP description;
  // Only a DIB section reports an address for its bits, so other bitmaps are turned down before
  // the context is changed.
  if (!GetObjectA(bitmap, sizeof description, &description) || !description.bmBits) return {};
  return {bitmap, SelectObject(context, bitmap), static_cast<uint8_t*>(description.bmBits)};
}

void UpdateDibColors(const PixelMapRecord& map, HDC context) {
  if (map.pixelSize <= 8) SetDIBColorTable(context, 0, 1 << map.pixelSize, ColorsOf(map).data());
}

// The number of entries need not match the depth here: ten entries give ten colours and 246
// blacks, and those past 256 are dropped.
void SetDibColors(HDC context, std::span<const ColorTableEntry> entries) {
  SetDIBColorTable(context, 0, kMaxIndexedColors, ColorsOf(entries).data());
}

}  // namespace hvml::imaging
