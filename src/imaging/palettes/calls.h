// The routines behind the palette manager's other calls. These only ever set the imaging error.
#pragma once

#include "hvml/palettes.h"

namespace hvml::imaging {

// A palette handle of -1 stands for the program's palette.
void ChangePaletteSize(PaletteHandle palette, int16_t count);
// Moves colours only; the destination's usages and tolerances stay. The destination grows if the
// run passes its end.
void CopyPaletteEntries(PaletteHandle source, PaletteHandle destination, int16_t sourceStart, int16_t destinationStart,
                        int16_t count);
void GetPaletteEntryRgb(PaletteHandle palette, int16_t entry, RgbColor* color);
void SetPaletteEntryRgb(PaletteHandle palette, int16_t entry, const RgbColor* color);
// Neither output is written if there is no such entry.
void GetPaletteEntryUsage(PaletteHandle palette, int16_t entry, uint16_t* usage, uint16_t* tolerance);
void SetPaletteEntryUsage(PaletteHandle palette, int16_t entry, uint16_t usage, uint16_t tolerance);
// The palette takes the table's size, and every entry gets the same usage and tolerance.
void ImportPaletteColors(ColorTableHandle colors, PaletteHandle palette, uint16_t usage, uint16_t tolerance);
// The table is resized to the palette and gets a new seed.
void ExportPaletteColors(PaletteHandle palette, ColorTableHandle colors);
// Only the low two bits of the mode count.
void SetPaletteUpdateMode(PaletteHandle palette, int16_t mode);
int16_t GetPaletteUpdateMode(PaletteHandle palette);

void AttachPaletteToWindow(ToolboxWindow window, PaletteHandle palette, bool update);
PaletteHandle GetWindowPalette(ToolboxWindow window);
void ActivateWindowPalette(ToolboxWindow window);
void AnimatePaletteColor(ToolboxWindow window, int16_t entry, const RgbColor* color);
// The run is cut to what the table and the palette hold, and entries that are not animated are
// passed over.
void AnimatePaletteRange(ToolboxWindow window, ColorTableHandle colors, int16_t firstColor, int16_t firstEntry,
                         int16_t count);
void RestoreDeviceColors(DeviceHandle device);

uint32_t PaletteEntryToPixel(int16_t entry);
void SetForeFromPalette(int16_t entry);
void SetBackFromPalette(int16_t entry);
// Answers with a palette entry if the colour was chosen as one, else with an RGB colour.
void GetForeColorSpec(ColorSpecRecord* color);
void GetBackColorSpec(ColorSpecRecord* color);
void SetForeColorSpec(const ColorSpecRecord* color);
void SetBackColorSpec(const ColorSpecRecord* color);

}  // namespace hvml::imaging
