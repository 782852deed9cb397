#include "core/windows/metrics.h"

#include "core/windows/calls.h"
#include "core/windows/window_list.h"
#include "core/windows/window_procedure.h"

namespace hvml::windows {
namespace {

COLORREF ClassBackground(HWND native) {
  constexpr DWORD kLastSystemColorBrush = 26;
  const DWORD brush = GetClassLongA(native, GCL_HBRBACKGROUND);
  if (brush == 0 || IsOfClass(native, kDialogClass)) return GetSysColor(COLOR_BTNFACE);
  if (brush <= kLastSystemColorBrush) return GetSysColor(brush - 1);
  LOGBRUSH description = {};
  GetObjectA(reinterpret_cast<HBRUSH>(brush), sizeof description, &description);
  return description.lbColor;
}

}  // namespace

RECT WindowRectOf(HWND native) {
  RECT rect = {};
  GetWindowRect(native, &rect);
  return rect;
}

RECT ClientRectOnScreen(HWND native) {
  RECT rect = {};
  POINT corner = {};
  GetClientRect(native, &rect);
  ClientToScreen(native, &corner);
  OffsetRect(&rect, corner.x, corner.y);
  return rect;
}

int BorderWidthEntry(ToolboxWindow window) {
  const HWND native = NativeHandleFromWindow(window);
  return ClientRectOnScreen(native).left - WindowRectOf(native).left;
}

void CenterWindowOnMainScreen(ToolboxWindow window) {
  const Rect frame = RectFromNative(WindowRectOf(NativeHandleFromWindow(window)));
  const int freeWidth = GetSystemMetrics(SM_CXSCREEN) - frame.Width();
  const int freeHeight = GetSystemMetrics(SM_CYSCREEN) - frame.Height();
  MoveToolboxWindow(window, freeWidth / 2, freeHeight / 3, false);
}

RgbColor WindowClassBackgroundColor(HWND native) { return RgbFromNative(ClassBackground(native)); }

}  // namespace hvml::windows
