/*
 * Runs one drawing callback for each active screen that its bounds meet, or just once when the
 * port is off the screen or there is a single screen. With several screens, a pass starts from the
 * pen and highlight state found before the first. Nothing is put back after the last pass, so a
 * pen moved by the callback stays moved.
 */
#include "imaging/shapes/screen_passes.h"

#include "core/low_memory/low_memory.h"
#include "imaging/color/port_colors.h"
#include "imaging/devices/devices.h"
#include "imaging/ports/coordinates.h"
#include "imaging/ports/current_port.h"
#include "imaging/scopes.h"
#include "imaging/transfer/color_scopes.h"
#include "pixels/scratch_stack.h"
#include "support/geometry.h"

namespace hvml::imaging {
namespace {

/// What one pass may use up, and the next must find as it was.
class PassState {
 public:
  explicit PassState(DrawingPort& port) : port_(port), penLocation_(port.penLocation) {
    if (IsColorPort(&port)) penFraction_ = AsColorPort(&port)->penFraction;
  }

  void Restore() const {
    gLowMemory.highlightModeFlags = highlightFlags_;
    port_.penLocation = penLocation_;
    if (IsColorPort(&port_)) AsColorPort(&port_)->penFraction = penFraction_;
  }

 private:
  DrawingPort& port_;
  Point penLocation_;
  uint16_t penFraction_ = 0;
  uint8_t highlightFlags_ = gLowMemory.highlightModeFlags;
};

void DrawOnSeveralScreens(DrawingPort& port, const Rect& bounds, void (*draw)(const void*), const void* context) {
  const PassState first(port);
  // The port's colours are taken to fit the main device at first. With a main seed of 5 and
  // screens of 5, 5 and 7, only the third pass remaps them.
  int32_t matchedSeed = ColorSeedOf(GetMainDisplayDevice());
  for (const DeviceHandle screen : DeviceChain()) {
    if (!(*screen)->Has(kActiveDeviceBit) || !Overlap(GlobalRectToPort((*screen)->rect), bounds)) continue;
    const DeviceScope drawing(screen);
    first.Restore();
    if (std::exchange(matchedSeed, ColorSeedOf(screen)) != ColorSeedOf(screen)) RemapPortColors();
    draw(context);
  }
}

}  // namespace

void DrawOnEachScreenDevice(const Rect& bounds, void (*draw)(const void* context), const void* context) {
  DrawingPort& port = *CurrentPort();
  const pixels::ScratchMark mark;
  const PortPixelsScope keepPixels(port);
  const DeviceHandle firstScreen = GetFirstDisplayDevice();

  if (!PortIsOnScreen(port)) {
    draw(context);
  } else if (!(*firstScreen)->next) {
    const DeviceScope drawing(firstScreen);
    draw(context);
  } else {
    DrawOnSeveralScreens(port, bounds, draw, context);
  }
  // Set after the passes, because each of several passes puts back the flags saved at the start.
  gLowMemory.highlightModeFlags |= kHighlightOff;
}

}  // namespace hvml::imaging
