// The eight colours of classic ports, as RGB and back.
#pragma once

#include "hvml/color.h"

namespace hvml::imaging {

RgbColor EightColorValueToRgb(uint32_t value);
/// Each component counts as either on or off.
uint32_t RgbToEightColorValue(const RgbColor& color);

}  // namespace hvml::imaging
