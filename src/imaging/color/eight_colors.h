// The eight colours of classic ports, as RGB and back.
#pragma once

#include "hvml/color.h"

namespace hvml::imaging {

RgbColor EightColorValueToRgb(uint32_t value);
/// Each component counts as either on or off.
uint32_t RgbToEightColorValue(const RgbColor& color);

/// Takes the colours from a table of at least eight entries; any other puts back the built-in ones.
void SetEightColors(std::span<const ColorTableEntry> entries);

}  // namespace hvml::imaging
