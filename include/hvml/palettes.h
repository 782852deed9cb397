// The palette manager: lists of colours that windows ask the screen for, and port colours taken from them.
#pragma once

#include "hvml/call.h"

namespace hvml {

/// The current port's colour follows this entry of its palette until it is next set.
inline constexpr Call<25, 10, void(int16_t entry)> SetForeFromPalette;
inline constexpr Call<25, 11, void(int16_t entry)> SetBackFromPalette;

/// The current device's pixel for an entry of the current port's palette. Clears the imaging error if there is one.
inline constexpr Call<25, 20, uint32_t(int16_t entry)> PaletteEntryToPixel;

/// Marks a device (null: every device) to be given back its standard colours, if it has others.
inline constexpr Call<25, 21, void(DeviceHandle device)> RestoreDeviceColors;

}  // namespace hvml
