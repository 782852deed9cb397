/*
 * Saves the current port's colours in both forms, pixel values through the PortPixelsScope member
 * and RGB values with palette flags for a colour port, and puts them back when the scope ends. The
 * RGB values return first, because members are destroyed after the destructor's body.
 */
#include "imaging/transfer/color_scopes.h"

#include "imaging/color/port_colors.h"
#include "imaging/devices/devices.h"
#include "imaging/ports/current_port.h"

namespace hvml::imaging {
namespace {

uint16_t PaletteFlagsOf(const ColorDrawingPort& port) {
  return port.extension ? (*port.extension)->flags & (kForeFromPalette | kBackFromPalette) : 0;
}

}  // namespace

int32_t ColorSeedOf(DeviceHandle device) {
  const ColorTableHandle colors = MapOf(device).colorTable;
  return colors ? (*colors)->seed : 0;
}

PlainColorsScope::PlainColorsScope() : port_(*CurrentPort()), pixels_(port_) {
  if (const ColorDrawingPort* port = AsColorPort(&port_)) {
    foreRgb_ = port->foreRgb;
    backRgb_ = port->backRgb;
    paletteFlags_ = PaletteFlagsOf(*port);
  }
  SetForeColorValue(kBlackColor);
  SetBackColorValue(kWhiteColor);
}

PlainColorsScope::~PlainColorsScope() {
  ColorDrawingPort* port = AsColorPort(&port_);
  if (!port) return;
  port->foreRgb = foreRgb_;
  port->backRgb = backRgb_;
  // Nonzero flags imply that the port had an extension when they were read.
  if (paletteFlags_) (*port->extension)->flags |= paletteFlags_;
}

}  // namespace hvml::imaging
