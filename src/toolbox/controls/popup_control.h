// The pop-up menu control: a drop-down list with a title or, where there is no room for one, a small button.
#pragma once

#include <windows.h>

#include "hvml/menus.h"

namespace hvml::controls {

/// A menu's item as a pop-up shows it.
struct PopupItem {
  static PopupItem Of(MenuHandle menu, int number);

  bool IsSeparator() const { return text.View().starts_with('-'); }
  bool IsUsable() const { return enabled && !IsSeparator(); }

  PString text;
  bool enabled;
  uint8_t style;
};

void DrawPopupItem(const DRAWITEMSTRUCT& row, MenuHandle menu);
void DrawTriangleButton(HDC context, const RECT& client, bool pressed);

}  // namespace hvml::controls
