// The menu list as Win32 menus, and Win32 commands as menu choices.
#pragma once

#include <windows.h>

#include "hvml/menus.h"

namespace hvml::menus {

void StartNativeMenus();
void StopNativeMenus();

void RefreshNativeMenuBar();
HMENU MirrorMenuBar(HWND window);

MenuChoice SearchMenuCommandsByKey(uint8_t key);
MenuChoice StartFrameDrag(Point global);
MenuChoice TrackToolboxPopup(MenuHandle menu, int16_t top, int16_t left, int16_t initialItem);

}  // namespace hvml::menus
