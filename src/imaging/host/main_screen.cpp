/*
 * Fills in the main screen's pixel map and host record from what GDI reports about the desktop. A
 * ScreenDescription carries the findings from ChooseScreenAccess to DescribeMainScreen, which
 * copies them into the map, its extension and the host record. The colour table comes last,
 * because it depends on the finished map.
 */
#include "imaging/host/main_screen.h"

#include <windows.h>

#include "imaging/blocks.h"
#include "imaging/color/color_tables.h"
#include "imaging/error.h"
#include "imaging/ports/pixel_maps.h"
#include "imaging/scopes.h"
#include "support/geometry.h"
#include "support/pixel_format.h"

namespace hvml::imaging {
namespace {

constexpr int16_t kUnpackedPixels = 1;

/// What a way of reaching the screen reports.
struct ScreenDescription {
  uint8_t* baseAddress;
  int rowBytes;
  int depth;
  PixelFormat format;
  uint32_t flags;  ///< HostAccessFlags.
  int width;
  int height;
  void* directDraw;
  void* surface;
};

PixelFormat GdiFormatOf(int bitsPerPixel) {
  switch (bitsPerPixel) {
    case 1:
    // One bit per pixel is described as four, so the depth in the map can differ from what GDI
    // reports.
    case 4: return PixelFormat::kIndexed4;
    case 8: return PixelFormat::kIndexed8;
    case 15: return PixelFormat::kL555;
    case 16: return PixelFormat::kL565;
    case 24: return PixelFormat::kBgr;
    case 32: return PixelFormat::kBgra;
    default: return PixelFormat::kNone;
  }
}

ScreenDescription DescribeScreenThroughGdi() {
  const HDC desktop = GetDC(GetDesktopWindow());
  const int width = GetDeviceCaps(desktop, HORZRES);
  const int height = GetDeviceCaps(desktop, VERTRES);
  const int bitsPerPixel = GetDeviceCaps(desktop, BITSPIXEL);
  ReleaseDC(GetDesktopWindow(), desktop);

  const PixelFormat format = GdiFormatOf(bitsPerPixel);
  // An unknown format has no depth of its own, so the reported number is kept.
  const int depth = format == PixelFormat::kNone ? bitsPerPixel : DepthOf(format);
  // The fields not named here, directDraw and surface, become null.
  return {.baseAddress = HostDrawnBase(),
          .rowBytes = static_cast<int>(PaddedRowBytes(width, depth)),
          .depth = depth,
          .format = format,
          .flags = kHostDrawn | kHostGdi,
          .width = width,
          .height = height};
}

ScreenDescription ChooseScreenAccess() {
  ScreenDescription screen = DescribeScreenThroughGdi();
  screen.flags |= kHostMethodChosen;
  return screen;
}

void DescribeColors(PixelMapRecord& map) {
  if (map.pixelType == kDirectPixels) {
    **map.colorTable = {.seed = map.componentSize * map.componentCount, .flags = kDeviceColorTable};
    return;
  }
  // The standard table is only a source: its contents go into the map's own table, whose handle
  // stays the same, and the owner disposes of it on return.
  const OwnedColorTable standard(GetColorTableById(map.pixelSize));
  // The flags are set after the copy, which would overwrite them.
  if (!standard || Failed(Report(CopyHandleContents(standard.Get(), map.colorTable)))) return;
  (*map.colorTable)->flags = kDeviceColorTable;
}

}  // namespace

void DescribeMainScreen(PixelMapRecord& map, DeviceHostRecord& host) {
  const ScreenDescription screen = ChooseScreenAccess();
  DescribePixels(map, RectOfSize(screen.width, screen.height), screen.depth, screen.format);
  map.baseAddress = screen.baseAddress;
  // The mark and the row length share one field. A length too large for its part is not stored,
  // and the field stays as DescribePixels left it.
  if (screen.rowBytes <= kRowBytesMask) map.rowBytes = kPixelMapMark | screen.rowBytes;
  map.packType = kUnpackedPixels;
  // This must come before DescribeColors, whose seed for a direct map is size times count: with
  // 8-bit components, 32 and not 24.
  if (screen.depth == 32) map.componentCount = 4;

  // The extension is optional, but the host record gets the same flags in any case.
  if (map.extension) (*map.extension)->flags = screen.flags;
  host.flags = screen.flags;
  host.directDraw = screen.directDraw;
  host.surface = screen.surface;
  DescribeColors(map);
}

}  // namespace hvml::imaging
