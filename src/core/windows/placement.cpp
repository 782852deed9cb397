// Showing, naming, moving and sizing windows.
#include <string>

#include "core/windows/binding.h"
#include "core/windows/calls.h"
#include "core/windows/frame.h"
#include "core/windows/metrics.h"
#include "core/windows/mirror.h"
#include "core/windows/window_list.h"
#include "hvml/menus.h"
#include "hvml/regions.h"

namespace hvml::windows {
namespace {

constexpr UINT kKeepOrder = SWP_NOZORDER | SWP_NOACTIVATE;

void GrowToClientSize(HWND native, int width, int height) {
  const Rect frame = RectFromNative(WindowRectOf(native));
  const Rect client = RectFromNative(ClientRectOnScreen(native));
  if (client.Width() == width && client.Height() == height) return;
  SetWindowPos(native, nullptr, 0, 0, frame.Width() + width - client.Width(), frame.Height() + height - client.Height(),
               kKeepOrder | SWP_NOMOVE);
}

void ResizeToClientSize(HWND native, int width, int height) {
  GrowToClientSize(native, width, height);
  // At another width the menu bar may take more or fewer lines.
  GrowToClientSize(native, width, height);
}

WindowPart PartAt(HWND native, Point global) {
  if ((StyleOf(native) & WS_SYSMENU) && FrameState().closePoint == global) return kInCloseBox;
  if ((StyleOf(native) & WS_CHILD) || !GetMenu(native)) return kInContent;
  const int intoBar = global.v - WindowRectOf(native).top - GetSystemMetrics(SM_CYCAPTION);
  return intoBar >= 0 && intoBar < GetSystemMetrics(SM_CYMENU) ? kInMenuBar : kInContent;
}

}  // namespace

void SetToolboxWindowTitle(ToolboxWindow window, const PString* title) {
  const HWND native = NativeHandleFromWindow(window);
  if (!native || !title || title->length == 0) return;
  const std::string text(title->View());
  StoreTitle(window, text);
  SetWindowTextA(native, text.c_str());
}

void CopyWindowTitle(ToolboxWindow window, PString* title) {
  if (window && title) title->Assign(window->title ? (*window->title)->View() : "");
}

void ActivateNativeWindow(ToolboxWindow window) {
  const HWND native = NativeHandleFromWindow(window);
  if (!native) return;
  SetActiveWindow(native);
  window->hilited = true;
}

void SetNativeWindowShown(ToolboxWindow window, uint8_t mode) {
  const HWND native = NativeHandleFromWindow(window);
  if (!native) return;
  if (mode == kShowAsToolWindow) {
    SetWindowLongA(native, GWL_EXSTYLE, GetWindowLongA(native, GWL_EXSTYLE) | WS_EX_TOOLWINDOW);
    ShowWindow(native, SW_SHOWNOACTIVATE);
  } else {
    ShowWindow(native, mode ? SW_SHOW : SW_HIDE);
  }
  // The procedure of a host's window need not pass its messages on.
  RefreshWindowFromNative(window);
}

void HideToolboxWindow(ToolboxWindow window) { SetNativeWindowShown(window, false); }

void ShowToolboxWindow(ToolboxWindow window) {
  const HWND native = NativeHandleFromWindow(window);
  if (!native) return;
  SetNativeWindowShown(window, true);
  RebuildMenuBar();
  DrawMenuBar(native);
}

void MoveToolboxWindow(ToolboxWindow window, int16_t h, int16_t v, bool) {
  const HWND native = NativeHandleFromWindow(window);
  if (!native) return;
  SetWindowPos(native, nullptr, h, v, 0, 0, kKeepOrder | SWP_NOSIZE);
  RefreshWindowFromNative(window);
}

void SizeToolboxWindow(ToolboxWindow window, int16_t width, int16_t height, bool update) {
  const HWND native = NativeHandleFromWindow(window);
  if (!native) return;
  const Rect& portRect = window->port.portRect;
  const bool grows = width > portRect.Width() || height > portRect.Height();

  ResizeToClientSize(native, width, height);
  MirrorWindowAfresh(window);
  SetRegionToRect(window->port.clipRegion, &portRect);
  if (update && grows) UnionRegions(window->updateRegion, window->contentRegion, window->updateRegion);
}

void ZoomToolboxWindow(ToolboxWindow window, int16_t part, bool) {
  if (!ListedWindow(window) || (part != kInGrowBox && part != kInZoomIn && part != kInZoomOut)) return;
  const Rect zoomed = BindingOf(window).zoomRect;
  SizeToolboxWindow(window, zoomed.Width(), zoomed.Height(), true);
}

int16_t FindWindowPartAtPoint(Point global, ToolboxWindow* found) {
  if (found) *found = nullptr;
  for (const ToolboxWindow window : WindowChain()) {
    const HWND native = BindingOf(window).native;
    if (native == GetDesktopWindow() || !Contains(RectFromNative(WindowRectOf(native)), global)) continue;
    if (found) *found = window;
    return PartAt(native, global);
  }
  return kInDesktop;
}

}  // namespace hvml::windows
