/*
 * Reads and writes single pixels by finding the device for a point, making it current and handing
 * the port's pixel description to a small callback. The three entry points share WithPixel, which
 * skips the callback where the port has no pixel. Writing first respects picture recording and the
 * port's two regions, which reading doesn't consult.
 */
#include "imaging/ports/single_pixels.h"

#include "hvml/shapes.h"
#include "imaging/color/color_mapping.h"
#include "imaging/color/port_colors.h"
#include "imaging/devices/devices.h"
#include "imaging/ports/coordinates.h"
#include "imaging/ports/current_port.h"
#include "imaging/ports/pen.h"
#include "imaging/regions/regions.h"
#include "imaging/scopes.h"
#include "imaging/transfer/blit_preparation.h"
#include "imaging/transfer/direct_access.h"
#include "support/geometry.h"

namespace hvml::imaging {
namespace {

// Returns the first active device in chain order that covers the point, or null when none does.
DeviceHandle ScreenAt(Point local) {
  for (const DeviceHandle device : DeviceChain()) {
    if ((*device)->Has(kActiveDeviceBit) && Contains(GlobalRectToPort((*device)->rect), local)) return device;
  }
  return nullptr;
}

/// If the port has a pixel there, calls `use` with its pixels while the device that shows them is current.
template <typename Use>
void WithPixel(Point where, Use use) {
  DrawingPort& port = *CurrentPort();
  const bool onScreen = PortIsOnScreen(port);
  const DirectAccessScope access(port, onScreen);
  const DeviceHandle device = onScreen ? ScreenAt(where) : GetCurrentDisplayDevice();
  // Must precede the scope and the description, which both use the device.
  if (!device) return;

  const DeviceScope current(device);
  const pixels::BlitBitsDescription bits = DescribeBitsForBlit(port.bits, device);
  if (Contains(bits.bounds, where)) use(bits);
}

/// A picture has no operation for a pixel, so it gets a line of no length.
void DrawPixelWithPen(Point where, const RgbColor& color) {
  // Pen and foreground are saved first because the steps below overwrite both.
  PenSettingsRecord pen;
  RgbColor fore;
  SavePenSettings(&pen);
  GetForeRgb(&fore);

  ResetPenToNormal();
  SetForeRgb(&color);
  hvml::PlacePenAt(where.h, where.v);
  hvml::DrawLineByOffset(0, 0);

  SetForeRgb(&fore);
  RestorePenSettings(&pen);
}

}  // namespace

// Indexed pixels count as set when nonzero, direct ones when zero: index 5 gives true, direct
// value 0 gives true. A point without a pixel gives false.
bool TestPortPixel(int16_t h, int16_t v) {
  bool set = false;
  WithPixel({v, h}, [&](const auto& bits) { set = (ReadPixelValue(bits, {v, h}) != 0) == bits.IsIndexed(); });
  return set;
}

// Leaves `color` untouched where the port has no pixel.
void GetPortPixelRgb(int16_t h, int16_t v, RgbColor* color) {
  WithPixel({v, h}, [&](const auto& bits) { ColorIndexToRgb(ReadPixelValue(bits, {v, h}), color); });
}

void SetPortPixelRgb(int16_t h, int16_t v, const RgbColor* color) {
  const DrawingPort& port = *CurrentPort();
  const Point where = {v, h};
  if (port.recordedPicture) return DrawPixelWithPen(where, *color);
  if (!IsPointInRegion(where, port.visibleRegion) || !IsPointInRegion(where, port.clipRegion)) return;
  WithPixel(where, [&](const auto& bits) { WriteDestPixelValue(bits, where, RgbToColorIndex(color)); });
}

}  // namespace hvml::imaging
