/*
 * Sets and reads the fore and back colours of the current port through shared helpers, which a
 * ColorFields value points at one colour or the other. A colour port keeps the RGB beside a pixel
 * value for the device; any other port keeps just an eight-colour value, so its RGB is worked out
 * on reading. A flag in the port's extension tells whether a colour came from a palette entry, and
 * RemapPortColors relies on it to choose the same way again.
 */
#include "imaging/color/port_colors.h"

#include "hvml/palettes.h"
#include "imaging/color/color_mapping.h"
#include "imaging/color/eight_colors.h"
#include "imaging/ports/current_port.h"

namespace hvml::imaging {
namespace {

/// The fields of the fore colour or of the back colour.
struct ColorFields {
  uint32_t DrawingPort::*value;
  RgbColor ColorDrawingPort::*rgb;
  ColorPortFlags fromPalette;
};

constexpr ColorFields kFore = {&DrawingPort::foreColor, &ColorDrawingPort::foreRgb, kForeFromPalette};
constexpr ColorFields kBack = {&DrawingPort::backColor, &ColorDrawingPort::backRgb, kBackFromPalette};

ColorPortExtension* CurrentExtension() {
  const ColorDrawingPort* port = CurrentColorPort();
  return port && port->extension ? *port->extension : nullptr;
}

// Returns the value stored. On a port without colour a component is on from 0x8000 up, so {0xFFFF,
// 0x9000, 0x1000} is stored as kYellowColor.
uint32_t SetRgb(const ColorFields& fields, RgbColor color) {
  DrawingPort* port = CurrentPort();
  if (!IsColorPort(port)) return port->*fields.value = RgbToEightColorValue(color);
  // With the flag left set, RemapPortColors would bring back the palette entry in place of this
  // RGB.
  if (ColorPortExtension* extension = CurrentExtension()) extension->flags &= ~fields.fromPalette;
  AsColorPort(port)->*fields.rgb = color;
  return port->*fields.value = RgbToColorIndex(&color);
}

RgbColor GetRgb(const ColorFields& fields) {
  const DrawingPort* port = CurrentPort();
  return IsColorPort(port) ? AsColorPort(port)->*fields.rgb : EightColorValueToRgb(port->*fields.value);
}

void SetEightColor(const ColorFields& fields, uint32_t eightColor) {
  if (CurrentColorPort()) {
    // The value field of a colour port holds a pixel value, so an eight-colour value must go
    // through RGB first.
    SetRgb(fields, EightColorValueToRgb(eightColor));
  } else {
    CurrentPort()->*fields.value = eightColor;
  }
}

}  // namespace

uint32_t SetForeRgb(const RgbColor* color) { return SetRgb(kFore, *color); }
uint32_t SetBackRgb(const RgbColor* color) { return SetRgb(kBack, *color); }
void GetForeRgb(RgbColor* color) { *color = GetRgb(kFore); }
void GetBackRgb(RgbColor* color) { *color = GetRgb(kBack); }
void SetForeColorValue(uint32_t eightColor) { SetEightColor(kFore, eightColor); }
void SetBackColorValue(uint32_t eightColor) { SetEightColor(kBack, eightColor); }
void SetColorPlaneBit(int16_t bit) { CurrentPort()->colorPlaneBit = bit; }

void SetPortOpColor(const RgbColor* color) {
  if (ColorPortExtension* extension = CurrentExtension()) extension->operationColor = *color;
}

void SetPortHiliteColor(const RgbColor* color) {
  if (ColorPortExtension* extension = CurrentExtension()) extension->highlightColor = *color;
}

void RemapPortColors() {
  if (!CurrentExtension()) return;
  // A copy, because SetRgb clears flags in the extension while both choices are still being read.
  const ColorPortExtension chosen = *CurrentExtension();
  if (chosen.flags & kForeFromPalette) {
    SetForeFromPalette(chosen.forePaletteEntry);
  } else {
    // The RGB stays the same; setting it again looks up a new pixel value.
    SetRgb(kFore, GetRgb(kFore));
  }
  if (chosen.flags & kBackFromPalette) {
    SetBackFromPalette(chosen.backPaletteEntry);
  } else {
    SetRgb(kBack, GetRgb(kBack));
  }
}

}  // namespace hvml::imaging
