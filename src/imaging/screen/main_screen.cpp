/*
 * Picks one way of reaching the screen and writes it into a device's pixel map and host record.
 * Describing first releases the former access, then tries DirectDraw and DCI as far as they are
 * allowed, and falls back on GDI. The flags left in the host record decide afterwards whether
 * access must be locked. Two things outlast a description and shape the next: gGdiOnly, and the
 * objects that a host has supplied to DirectDraw. The colours come last, because they depend on
 * the finished map.
 */
#include "imaging/screen/main_screen.h"

#include "core/module.h"
#include "core/windows/mirror.h"
#include "core/windows/native_objects.h"
#include "imaging/blocks.h"
#include "imaging/color/color_tables.h"
#include "imaging/devices/devices.h"
#include "imaging/error.h"
#include "imaging/ports/pixel_maps.h"
#include "imaging/scopes.h"
#include "imaging/screen/direct_access.h"
#include "imaging/screen/display_preference.h"
#include "imaging/screen/identity_palette.h"
#include "imaging/screen/surface_lock.h"
#include "support/geometry.h"
#include "support/pixel_format.h"

namespace hvml::imaging {
namespace {

constexpr int16_t kUnpackedPixels = 1;

/// Once the preference has asked for it, this holds for the later choices too.
bool gGdiOnly = false;

// A one-bit desktop is treated as four-bit indexed, and a depth without a case of its own, such as
// 32, becomes kBgra.
PixelFormat GdiFormatOf(int bitsPerPixel) {
  switch (bitsPerPixel) {
    case 1:
    case 4: return PixelFormat::kIndexed4;
    case 8: return PixelFormat::kIndexed8;
    case 15: return PixelFormat::kL555;
    case 16: return PixelFormat::kL565;
    case 24: return PixelFormat::kBgr;
    default: return PixelFormat::kBgra;
  }
}

// Leaves the DirectDraw pointers null. The row length is worked out from the width, as there is no
// surface to ask.
ScreenDescription DescribeScreenThroughGdi() {
  const windows::WindowContext desktop(GetDesktopWindow());
  const int width = GetDeviceCaps(desktop.Get(), HORZRES);
  const PixelFormat format = GdiFormatOf(GetDeviceCaps(desktop.Get(), BITSPIXEL));
  return {.baseAddress = HostDrawnBase(),
          .rowBytes = static_cast<int>(PaddedRowBytes(width, DepthOf(format))),
          .format = format,
          .flags = kHostDrawn | kHostGdi,
          .width = width,
          .height = GetDeviceCaps(desktop.Get(), VERTRES)};
}

// Called only while gGdiOnly is false, so reading the preference here cannot undo an earlier
// restriction to GDI.
Result<ScreenDescription> OpenDirectAccess() {
  const DisplayAccessPrefs preference = ReadDisplayAccessPrefs();
  gGdiOnly = preference.hostDrawingOnly;

  // A library that is missing is no reason to trouble the user.
  const UINT errorMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  Result<ScreenDescription> screen = Error::kNoScreenMethod;
  if (!gGdiOnly && !preference.noDirectDraw) screen = kDirectDraw.open();
  // DCI gets its turn if DirectDraw was barred or failed to open.
  if (!gGdiOnly && !preference.noDci && !screen) screen = kDci.open();
  // The error mode belongs to the whole process, so the former one must return on success and
  // failure alike.
  SetErrorMode(errorMode);
  return screen;
}

// Has no failure to report, since the GDI description stands in for direct access.
ScreenDescription ChooseScreenAccess() {
  const Result<ScreenDescription> direct = gGdiOnly ? Error::kNoScreenMethod : OpenDirectAccess();
  ScreenDescription screen = direct ? *direct : DescribeScreenThroughGdi();
  screen.flags |= kHostMethodChosen;
  return screen;
}

void DescribeColors(PixelMapRecord& map) {
  // Direct pixels need no list of colours, so the seed just counts their bits: four components of
  // 8 bits give 32.
  if (map.pixelType == kDirectPixels) {
    **map.colorTable = {.seed = map.componentSize * map.componentCount, .flags = kDeviceColorTable};
    return;
  }
  const OwnedColorTable standard(GetColorTableById(map.pixelSize));
  if (!standard || Failed(Report(CopyHandleContents(standard.Get(), map.colorTable)))) return;
  (*map.colorTable)->flags = kDeviceColorTable;
  // In a device's table these words are flags, not the numbers of the entries.
  for (ColorTableEntry& entry : EntriesOf(map.colorTable)) entry.value = 0;
  // With no window to build a palette for, the table still takes the colours that the system
  // palette has now.
  if (map.pixelSize == 8 && !BuildIdentityPalette(map.colorTable)) ReadSystemPalette(map.colorTable);
}

}  // namespace

void ResetScreenAccessChoice() {
  gGdiOnly = core::GdiOnlyScreenAccess();
  SupplyDirectDrawObjects(nullptr, nullptr, 0);
}

void DescribeMainScreen(PixelMapRecord& map, DeviceHostRecord& host) {
  // Held to the end, so that no other thread locks the pixels while the method behind them is
  // being exchanged.
  const CriticalSection::Guard guard(PixelMutexOf(host));
  // Must come before the choice: DirectDraw will not open while its former connection exists.
  ReleaseScreenAccess(host);
  const ScreenDescription screen = ChooseScreenAccess();
  const int depth = DepthOf(screen.format);
  DescribePixels(map, RectOfSize(screen.width, screen.height), depth, screen.format);
  map.baseAddress = screen.baseAddress;
  // A longer row would run into the bits of the mark, so it is not stored.
  if (screen.rowBytes <= kRowBytesMask) map.rowBytes = kPixelMapMark | screen.rowBytes;
  map.packType = kUnpackedPixels;
  // Must be set before DescribeColors, which multiplies by it to get the seed.
  if (depth == 32) map.componentCount = 4;

  if (map.extension) (*map.extension)->flags = screen.flags;
  host.flags = screen.flags;
  host.directDraw = screen.directDraw;
  host.surface = screen.surface;
  DescribeColors(map);
}

void ReleaseScreenAccess(DeviceHostRecord& host) {
  const DirectMethod* method = DirectMethodOf(host);
  if (!method) return;
  // Access has to end before the method closes, because DirectDraw's EndAccess needs the open
  // connection.
  SuspendScreenAccess(host);
  method->close();
  // A kHostSurface flag left behind would let a later lock call a method that is closed.
  host.flags = 0;
  host.directDraw = host.surface = nullptr;
}

void SetUpScreenAgain(DeviceHandle device) {
  (*device)->mode = 0;
  MakeDisplayDevice((*device)->referenceNumber, kMainScreenMode, device);
  windows::RefreshAllWindowsFromNative();
}

Error ReselectScreenAccess(IDirectDraw* directDraw, IDirectDrawSurface* primary, uint32_t flags) {
  const DeviceHandle screen = GetMainDisplayDevice();
  // Lifts a restriction to GDI for this attempt only; the former value returns at the end,
  // whatever OpenDirectAccess stored meanwhile.
  const ScopedValue mayBeDirect(gGdiOnly, false);
  // The objects must be in place before the screen is set up, since opening DirectDraw looks for
  // them.
  SupplyDirectDrawObjects(directDraw, primary, flags);
  SetUpScreenAgain(screen);
  // Judged by the method that was really chosen: a screen reached through DCI or GDI counts as
  // failure.
  return (*(*screen)->host)->flags & kHostDirectDraw ? Error::kNone : Error::kOutOfMemory;
}

Error GetScreenAccessDirectDraw(IDirectDraw** directDraw) {
  if (!directDraw) return Error::kBadParameter;
  *directDraw = static_cast<IDirectDraw*>((*(*GetMainDisplayDevice())->host)->directDraw);
  // The caller's pointer has been written by now, with null if the screen has no DirectDraw
  // object.
  return *directDraw ? Error::kNone : Error::kNoScreenMethod;
}

}  // namespace hvml::imaging
