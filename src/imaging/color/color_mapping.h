// Between colours and the pixel values of the current device. These only ever set the imaging error.
#pragma once

#include <optional>

#include "hvml/devices.h"
#include "imaging/color/inverse_table.h"

namespace hvml::imaging {

uint32_t RgbToColorIndex(const RgbColor* color);
void ColorIndexToRgb(uint32_t value, RgbColor* color);
void ComplementRgb(RgbColor* color);
bool IsExactDeviceColor(const RgbColor* color);
void MatchColorTableEntries(ColorTableHandle table, int16_t resolution, ColorTableHandle target);
void BuildInverseLookupTable(ColorTableHandle table, InverseTableHandle inverse, int16_t resolution);

/// BuildInverseLookupTable without its defaults, answering the outcome instead of reporting it.
Error BuildInverseTable(ColorTableHandle table, InverseTableHandle inverse, int resolution);
/// Whether the table is whole and was built from the colours that have this seed.
bool IsBuiltFor(InverseTableHandle inverse, int32_t seed);
/// An indexed device's inverse table, rebuilt first if its colours have changed; nothing if that fails.
std::optional<InverseTableView> FreshInverseTable(DeviceHandle device);

}  // namespace hvml::imaging
