// The colours of the current port, which must exist. These only ever set the imaging error.
#pragma once

#include "hvml/color.h"

namespace hvml::imaging {

uint32_t SetForeRgb(const RgbColor* color);
uint32_t SetBackRgb(const RgbColor* color);
void GetForeRgb(RgbColor* color);
void GetBackRgb(RgbColor* color);
void SetForeColorValue(uint32_t eightColor);
void SetBackColorValue(uint32_t eightColor);
void SetColorPlaneBit(int16_t bit);
void SetPortOpColor(const RgbColor* color);
void SetPortHiliteColor(const RgbColor* color);

/// Sets the fore and back colours again, each as the RGB or the palette entry that it was chosen as, so that their
/// pixel values fit the current device.
void RemapPortColors();

}  // namespace hvml::imaging
