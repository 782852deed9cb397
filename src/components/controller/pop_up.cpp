/*
 * Opens a plain window near a click, moved no further than needed to fit the clicked screen.
 */
#include "components/controller/pop_up.h"

#include "hvml/devices.h"
#include "hvml/low_memory.h"
#include "support/geometry.h"

namespace hvml::controller {
namespace {

Rect KeptOnScreen(const Rect& rect, Point click) {
  DeviceHandle device = GetDisplayDeviceList();
  while (device && !Contains((*device)->rect, click)) device = (*device)->next;
  // A click that lies on no screen leaves the rectangle as it is.
  if (!device) return rect;

  Rect screen = (*device)->rect;
  if (device == GetMainDisplayDevice()) screen.top += GetMenuBarHeight();
  // On a screen from 0 to 640, a window from 600 to 700 moves to 540. One wider than the screen
  // keeps its left edge visible.
  const int left = std::max<int>(screen.left, std::min<int>(rect.left, screen.right - rect.Width()));
  const int top = std::max<int>(screen.top, std::min<int>(rect.top, screen.bottom - rect.Height()));
  return Offset(rect, left - rect.left, top - rect.top);
}

}  // namespace

PopUp ShowPopUp(const Rect& global, Point click) {
  const Rect bounds = KeptOnScreen(global, click);
  const PString untitled = {};
  PopUp window(NewToolboxWindow(nullptr, &bounds, &untitled, false, kPlainBoxWindow, nullptr, false, 0));
  if (window) ShowHideToolboxWindow(window.Get(), kShowAsToolWindow);
  return window;
}

}  // namespace hvml::controller
