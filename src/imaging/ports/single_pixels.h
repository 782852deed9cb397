// Reading and writing one pixel of the current port, which must exist.
#pragma once

#include "hvml/ports.h"

namespace hvml::imaging {

bool TestPortPixel(int16_t h, int16_t v);
void GetPortPixelRgb(int16_t h, int16_t v, RgbColor* color);
void SetPortPixelRgb(int16_t h, int16_t v, const RgbColor* color);

}  // namespace hvml::imaging
