#include "toolbox/file_dialogs/host_dialog.h"

#include "core/windows/window_list.h"
#include "hvml/color.h"
#include "toolbox/common_dialogs.h"

namespace hvml::file_dialogs {
namespace {

/// Where a child lies in its parent's client area; where any other window lies on the screen.
POINT CornerOf(HWND window, HWND parent) {
  RECT frame;
  GetWindowRect(window, &frame);
  POINT corner = {frame.left, frame.top};
  if (parent) ScreenToClient(parent, &corner);
  return corner;
}

void MoveBy(HWND window, HWND parent, int dh, int dv) {
  const POINT corner = CornerOf(window, parent);
  SetWindowPos(window, nullptr, corner.x + dh, corner.y + dv, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

void PlaceHostFileDialog(ToolboxWindow dialog, int16_t dh, int16_t dv) {
  const HWND window = windows::NativeHandleFromWindow(dialog);
  if (!window) return;
  const HANDLE origin = GetPropA(window, kOriginProperty);
  const int across = dh ? dh : -static_cast<int16_t>(HIWORD(origin));
  const int down = dv ? dv : -static_cast<int16_t>(LOWORD(origin));
  const bool wasPlaced = GetPropA(window, kPlacedProperty);
  SetPropA(window, kPlacedProperty, reinterpret_cast<HANDLE>(1));

  if (wasPlaced) ShowWindow(window, SW_HIDE);
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    MoveBy(child, window, -across, -down);
  if (wasPlaced) {
    MoveBy(window, nullptr, across, 0);
    ShowWindow(window, SW_SHOW);
  } else {
    toolbox::PlaceOnDesktop(window, toolbox::kUpperThird);
  }
  SetPropA(window, kOriginProperty, reinterpret_cast<HANDLE>(MAKELONG(dv, dh)));
}

RgbColor UseMenuColorAsBackground() {
  RgbColor saved;
  GetBackRgb(&saved);
  const RgbColor menu = toolbox::RgbOfHostColor(GetSysColor(COLOR_MENU));
  SetBackRgb(&menu);
  return saved;
}

}  // namespace hvml::file_dialogs
