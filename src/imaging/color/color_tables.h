// Colour tables in handles. These only ever set the imaging error.
#pragma once

#include "hvml/color.h"

namespace hvml::imaging {

/// The entries that the table's block really holds, whatever its header claims; none for a null or empty handle.
std::span<ColorTableEntry> EntriesOf(ColorTableHandle table);

/// A cleared table of `count` entries; null when there is no room.
ColorTableHandle AllocColorTable(int count, int32_t seed, uint16_t flags = 0);

/// A table with the same header and entries; null when there is no room.
ColorTableHandle CopyColorTable(ColorTableHandle table);

ColorTableHandle GetColorTableById(int16_t id);
void FreeColorTableHandle(ColorTableHandle table);
int32_t NextColorTableSeed();

}  // namespace hvml::imaging
