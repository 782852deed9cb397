// Measures and colours of Win32 windows.
#pragma once

#include <windows.h>

#include "hvml/window_manager.h"
#include "support/geometry.h"

namespace hvml::windows {

constexpr Rect RectFromNative(const RECT& r) { return RectOf(r.top, r.left, r.bottom, r.right); }
constexpr RECT NativeRect(const Rect& r) { return {r.left, r.top, r.right, r.bottom}; }
/// A point as a message carries it, with the vertical coordinate in the high half.
constexpr Point PointFromPacked(DWORD packed) { return PointAt(LOWORD(packed), HIWORD(packed)); }

constexpr RgbColor RgbFromNative(COLORREF color) {
  const auto widen = [](BYTE component) { return MAKEWORD(component, component); };
  return {widen(GetRValue(color)), widen(GetGValue(color)), widen(GetBValue(color))};
}
constexpr COLORREF NativeRgb(const RgbColor& color) { return RGB(color.red >> 8, color.green >> 8, color.blue >> 8); }

/// Both in screen coordinates.
RECT WindowRectOf(HWND native);
RECT ClientRectOnScreen(HWND native);

inline DWORD StyleOf(HWND native) { return GetWindowLongA(native, GWL_STYLE); }

/// The thickness of the frame on one side.
int BorderWidthEntry(ToolboxWindow window);

/// Centres the window, and leaves a third of the free height above it.
void CenterWindowOnMainScreen(ToolboxWindow window);

/// What the window's class erases with. Dialogs, and classes without a brush, have the colour of a button's face.
RgbColor WindowClassBackgroundColor(HWND native);

}  // namespace hvml::windows
