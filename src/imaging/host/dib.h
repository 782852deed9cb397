// DIB sections in the library's pixel formats.
#pragma once

#include <windows.h>

#include "hvml/pixel_maps.h"

namespace hvml::imaging {

/// A DIB section that is selected into a device context.
struct SelectedDib {
  HBITMAP bitmap = nullptr;
  HGDIOBJ replaced = nullptr;
  uint8_t* pixels = nullptr;  ///< Null when there is no such DIB.
};

/// A top-down DIB with the map's size, format and colours. The host makes none for some formats.
SelectedDib CreatePixelStorageDib(const PixelMapRecord& map, HDC context);
SelectedDib SelectDibSection(HBITMAP bitmap, HDC context);

/// Gives the DIB in `context` the colours that an indexed map has now.
void UpdateDibColors(const PixelMapRecord& map, HDC context);

}  // namespace hvml::imaging
