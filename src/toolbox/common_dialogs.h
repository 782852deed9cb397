// What the toolbox's uses of Windows' common dialogs share.
#pragma once

#include <windows.h>

#include "hvml/types.h"

namespace hvml::toolbox {

/// What the free height of the desktop is divided by to give a dialog's top.
enum DesktopHeight { kMiddle = 2, kUpperThird = 3 };

inline void PlaceOnDesktop(HWND dialog, DesktopHeight height) {
  RECT desktop;
  RECT own;
  GetWindowRect(GetDesktopWindow(), &desktop);
  GetWindowRect(dialog, &own);
  SetWindowPos(dialog, nullptr, (desktop.left + desktop.right) / 2 - (own.right - own.left) / 2,
               (desktop.top + desktop.bottom) / height - (own.bottom - own.top) / height, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER);
}

constexpr RgbColor RgbOfHostColor(COLORREF color) {
  const auto widen = [](uint8_t component) { return static_cast<uint16_t>(component << 8 | component); };
  return {widen(GetRValue(color)), widen(GetGValue(color)), widen(GetBValue(color))};
}

}  // namespace hvml::toolbox
