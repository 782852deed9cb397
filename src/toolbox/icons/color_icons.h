// The icons that stand alone: 'cicn' and 'ICON'.
#pragma once

#include "hvml/icons.h"

namespace hvml::icons {

ColorIconHandle LoadColorIconResource(int16_t id);
void DestroyColorIcon(ColorIconHandle icon);
void DrawColorIcon(const Rect* rect, ColorIconHandle icon);
Error DrawIconHandleInRect(const Rect* rect, int16_t alignment, int16_t transform, ColorIconHandle icon);

void DrawMonoIcon(const Rect* rect, Handle icon);

}  // namespace hvml::icons
