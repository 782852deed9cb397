// Where the children of a native dialog lie: Windows' own controls, and those of a program's items.
#pragma once

#include <windows.h>

#include <vector>

#include "hvml/controls.h"

namespace hvml {

/// The visible children of a native dialog, in its client area.
struct DialogLayout {
  RECT client = {};
  std::vector<RECT> own;      ///< Windows' own controls.
  std::vector<RECT> program;  ///< The controls of a program's items.
};

inline DialogLayout LayoutOfDialog(HWND dialog) {
  DialogLayout layout;
  GetClientRect(dialog, &layout.client);
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    RECT place;
    GetWindowRect(child, &place);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&place), 2);
    if (!IsWindowVisible(child) || IsRectEmpty(&place)) continue;
    (FindControlForHostWindow(child) ? layout.program : layout.own).push_back(place);
  }
  return layout;
}

}  // namespace hvml
