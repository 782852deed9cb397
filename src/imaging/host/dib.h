// DIB sections in the library's pixel formats.
#pragma once

#include <windows.h>

#include <array>

#include "hvml/pixel_maps.h"

namespace hvml::imaging {

/// A DIB section that is selected into a device context.
struct SelectedDib {
  HBITMAP bitmap = nullptr;
  HGDIOBJ replaced = nullptr;
  uint8_t* pixels = nullptr;  ///< Null when there is no such DIB.
};

/// Red, green and blue.
using ColorMasks = std::array<DWORD, 3>;

/// The direct format whose pixels have this size and these masks; kNone if there is none.
PixelFormat FormatWithMasks(int depth, const ColorMasks& masks);

/// A top-down DIB with the map's size, format and colours. The host makes none for some formats.
SelectedDib CreatePixelStorageDib(const PixelMapRecord& map, HDC context);
SelectedDib SelectDibSection(HBITMAP bitmap, HDC context);

/// Gives the DIB in `context` the colours that an indexed map has now.
void UpdateDibColors(const PixelMapRecord& map, HDC context);
/// The same from any entries; those that are missing are black.
void SetDibColors(HDC context, std::span<const ColorTableEntry> entries);

}  // namespace hvml::imaging
