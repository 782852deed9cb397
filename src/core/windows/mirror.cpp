#include "core/windows/mirror.h"

#include "core/windows/binding.h"
#include "core/windows/metrics.h"
#include "core/windows/visible_area.h"
#include "core/windows/window_list.h"
#include "hvml/regions.h"

namespace hvml::windows {
namespace {

bool IsMirrored(HRGN visible, const WindowInfo& info) {
  return info.visibleRegion && EqualRgn(visible, info.visibleRegion);
}

void MirrorVisibleRegion(ToolboxWindow window) {
  const WindowBinding binding = BindingOf(window);
  WindowInfo& info = InfoOf(window);
  GdiObject<HRGN> visible = NativeVisibleRegion(binding.native);
  if (!visible || IsMirrored(visible.Get(), info)) return;

  // During an update the port's own region is narrowed, and must not grow.
  const RegionHandle own = window->port.visibleRegion;
  const RegionHandle whole = binding.savedVisibleRegion ? binding.savedVisibleRegion : own;
  if (!CopyNativeRegion(visible.Get(), window->port.portRect.TopLeft(), whole)) return;
  if (whole != own) IntersectRegions(own, whole, own);
  const GdiObject<HRGN> outdated(std::exchange(info.visibleRegion, visible.Take()));
}

/// A clip that the program never narrowed is the whole port rectangle.
bool ClipsToWholePort(const ToolboxWindow window) {
  const RegionRecord& clip = **window->port.clipRegion;
  return clip.size == sizeof(RegionRecord) && clip.bounds == window->port.portRect;
}

/// The client area's corner keeps the local coordinates that the program has given it. A clip that was the whole port
/// rectangle becomes the whole new one, so that the part a window gains is drawn; one the program set stays.
void MirrorGeometry(ToolboxWindow window) {
  const HWND native = BindingOf(window).native;
  const RECT frame = WindowRectOf(native);
  const RECT before = std::exchange(InfoOf(window).windowRect, frame);
  OffsetRegionBy(window->updateRegion, frame.left - before.left, frame.top - before.top);

  const Rect client = RectFromNative(ClientRectOnScreen(native));
  Rect& portRect = window->port.portRect;
  const bool clipFollows = window->port.clipRegion && ClipsToWholePort(window);
  portRect = Offset(RectOfSize(client.Width(), client.Height()), portRect.left, portRect.top);
  (*window->port.pixelMap)->bounds = Offset(portRect, -client.left, -client.top);
  if (clipFollows) SetRegionToRect(window->port.clipRegion, &portRect);

  const Rect structure = RectFromNative(frame);
  SetRegionToRect(window->structureRegion, &structure);
  SetRegionToRect(window->contentRegion, &client);
}

}  // namespace

Error RefreshWindowFromNative(const void* windowOrPort) {
  const ToolboxWindow window = ListedWindow(windowOrPort);
  if (!window) return Error::kNoNativeWindow;
  MirrorGeometry(window);
  MirrorVisibleRegion(window);

  const HWND native = BindingOf(window).native;
  window->visible = IsWindowVisible(native) != 0;
  window->hilited = native == GetActiveWindow() || native == GetFocus();
  return Error::kNone;
}

void RefreshAllWindowsFromNative() {
  for (const ToolboxWindow window : WindowChain()) RefreshWindowFromNative(window);
}

void MirrorWindowAfresh(ToolboxWindow window) {
  const GdiObject<HRGN> forgotten(std::exchange(InfoOf(window).visibleRegion, nullptr));
  RefreshWindowFromNative(window);
}

Error CompareWindowWithNative(const void* windowOrPort) {
  const ToolboxWindow window = ListedWindow(windowOrPort);
  if (!window) return Error::kNoNativeWindow;
  const HWND native = BindingOf(window).native;
  if (!IsMirrored(NativeVisibleRegion(native).Get(), InfoOf(window))) return Error::kDestinationClipChanged;

  const Rect now = RectFromNative(WindowRectOf(native));
  const Rect mirrored = RectFromNative(InfoOf(window).windowRect);
  if (now.Width() != mirrored.Width() || now.Height() != mirrored.Height()) return Error::kDestinationResized;
  return now == mirrored ? Error::kNone : Error::kDestinationMoved;
}

void AddNativeUpdateRegion(ToolboxWindow window) {
  const GdiObject<HRGN> native(CreateRectRgn(0, 0, 0, 0));
  const Region added(AllocEmptyRegion());
  if (!added || GetUpdateRgn(BindingOf(window).native, native.Get(), false) <= NULLREGION) return;
  const Point clientCorner = window->port.portRect.TopLeft() - (*window->port.pixelMap)->bounds.TopLeft();
  if (CopyNativeRegion(native.Get(), clientCorner, added.Get())) {
    UnionRegions(window->updateRegion, added.Get(), window->updateRegion);
  }
}

}  // namespace hvml::windows
