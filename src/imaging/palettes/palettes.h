// The palettes that exist, and which of them serves a port. These only ever set the imaging error.
#pragma once

#include "hvml/palettes.h"
#include "support/pixel_format.h"

namespace hvml::imaging {

inline constexpr uint16_t kPaletteUpdatesAlways = kPaletteUpdatesInBackground | kPaletteUpdatesInFront;

void SetUpPaletteGlobals();
void ForgetPalettes();

PaletteHandle MakePalette(int16_t count, ColorTableHandle colors, uint16_t usage, uint16_t tolerance);
PaletteHandle LoadPaletteResource(int16_t id);
void ReleasePalette(PaletteHandle palette);

/// The entries that the palette's block really holds; none for a null palette.
std::span<PaletteEntry> EntriesOf(PaletteHandle palette);
/// New entries are cleared.
Error ResizePalette(PaletteHandle palette, int count);
void MarkChanged(PaletteHandle palette);

/// Each is null if there is none.
PaletteHandle DefaultPalette();
PaletteHandle& ProgramPalette();
PaletteHandle OwnPaletteOf(const DrawingPort* port);
/// The port's own, or else the program's.
PaletteHandle PaletteOf(const DrawingPort* port);
/// The program's palette, made from the default one if need be.
PaletteHandle RequireProgramPalette();

/// Each component's low byte, repeated.
constexpr RgbColor RepeatLowBytes(const RgbColor& color) {
  const auto repeat = [](uint16_t component) { return WidenComponent<8>(component & 0xFF); };
  return {repeat(color.red), repeat(color.green), repeat(color.blue)};
}

}  // namespace hvml::imaging
