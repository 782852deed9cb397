// An 8-bit screen's colour table and the host's system palette, kept the same entry for entry.
#pragma once

#include <windows.h>

#include "core/windows/native_objects.h"
#include "hvml/color.h"

namespace hvml::imaging {

/// Asks the host for the table's colours on behalf of the current port's window, and makes the table what the system
/// palette then is. A table without 256 entries stands for the standard one. False if the port is not a window's.
bool BuildIdentityPalette(ColorTableHandle table);

/// Gives the table, as far as it reaches, the colours of the system palette, and a new seed.
void ReadSystemPalette(ColorTableHandle table);
void ReloadSystemPaletteColors();

/// After a change of a device's entries: if it is the 8-bit screen, has the host show them.
void ShowDeviceColors(DeviceHandle device);

/// The palette that was last built for a window, or null.
HPALETTE IdentityPaletteOf(HWND window);
void DeleteIdentityPalettes();

/// A host palette with the table's colours; null on failure.
windows::GdiObject<HPALETTE> MakeHostPalette(ColorTableHandle table);

}  // namespace hvml::imaging
