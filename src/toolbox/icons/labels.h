// The labels, and the cache of the standard colour tables as each look changes them.
#pragma once

#include "toolbox/icons/icon_bits.h"

namespace hvml::icons {

/// Does its work at the first call that needs it.
void InitIconUtilities();
void ForgetIconUtilities();

Error GetIconLabelInfo(int16_t label, RgbColor* color, PString* name);
/// Nothing for label 0, and for a label that has no colour, which leaves an icon's colours as they are.
std::optional<RgbColor> LabelColor(int label);

/// The table for members of 4 or 8 bits, which stays the cache's; null if the device cannot show it.
ColorTableHandle LabelTableFor(DeviceHandle device, int depth, const Look& look);
bool ShowsColors(DeviceHandle device, ColorTableHandle colors);

}  // namespace hvml::icons
