// Patterns, cursors and pictures from the resource chain.
#pragma once

#include "hvml/cursors.h"
#include "hvml/patterns.h"
#include "hvml/pictures.h"

namespace hvml::imaging {

PixelPatternHandle LoadPixelPatternResource(int16_t id);
ColorCursorHandle LoadColorCursorResource(int16_t id);
void DisposeColorCursor(ColorCursorHandle cursor);
CursorHandle LoadCursorResource(int16_t id);
PictureHandle LoadPictureResource(int16_t id);

}  // namespace hvml::imaging
