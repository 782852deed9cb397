/*
 * Works out which pixels of a native window show on the screen, and turns native regions into
 * toolbox regions. NativeVisibleRegion starts from the client area on the screen, climbs from the
 * window through its parents, and at each level cuts away what lies above; one HRGN is narrowed in
 * place throughout. CopyNativeRegion rebuilds a region rectangle by rectangle, and empties its
 * target only once the native data has been read.
 */
#include "core/windows/visible_area.h"

#include "core/windows/binding.h"
#include "core/windows/metrics.h"
#include "hvml/regions.h"
#include "support/buffer.h"

namespace hvml::windows {
namespace {

/// A region, in screen coordinates, from which the windows that lie above `own` are cut.
struct Covering {
  HRGN region;
  RECT bounds;
  HWND own;
};

void Combine(HRGN region, const RECT& rect, int operation) {
  const GdiObject<HRGN> operand(CreateRectRgnIndirect(&rect));
  CombineRgn(region, region, operand.Get(), operation);
}

/// Windows are enumerated from the top down.
BOOL CALLBACK CutWindowAbove(HWND other, LPARAM context) {
  const Covering& covering = *reinterpret_cast<const Covering*>(context);
  // Windows further down cannot cover `own`, so reaching it ends the enumeration.
  if (other == covering.own) return false;
  if (!IsWindowVisible(other)) return true;
  RECT covered = WindowRectOf(other);
  if (IntersectRect(&covered, &covered, &covering.bounds)) Combine(covering.region, covered, RGN_DIFF);
  return true;
}

/// GetParent alone would also give the owner of a pop-up, which does not confine it.
HWND ContainerOf(HWND native) { return StyleOf(native) & WS_CHILD ? GetParent(native) : nullptr; }

RECT RectWithoutScrollBars(HWND native) {
  RECT rect = WindowRectOf(native);
  if (StyleOf(native) & WS_VSCROLL) rect.right -= GetSystemMetrics(SM_CXVSCROLL);
  if (StyleOf(native) & WS_HSCROLL) rect.bottom -= GetSystemMetrics(SM_CYHSCROLL);
  return rect;
}

}  // namespace

GdiObject<HRGN> NativeVisibleRegion(HWND native) {
  const RECT client = ClientRectOnScreen(native);
  const RECT screen = WindowRectOf(GetDesktopWindow());
  RECT shown = {};
  if (IsWindowVisible(native)) IntersectRect(&shown, &client, &screen);
  GdiObject<HRGN> region(CreateRectRgnIndirect(&shown));
  // A hidden or wholly off-screen window leaves `shown` empty, and the empty region is then the
  // answer.
  if (!region || IsRectEmpty(&shown)) return region;

  Covering covering = {region.Get(), shown, native};
  // After each level the parent becomes `own`, so the last value is the top-level window at which
  // EnumWindows has to stop.
  for (; const HWND parent = ContainerOf(covering.own); covering.own = parent) {
    Combine(region.Get(), RectWithoutScrollBars(parent), RGN_AND);
    EnumChildWindows(parent, CutWindowAbove, reinterpret_cast<LPARAM>(&covering));
  }
  EnumWindows(CutWindowAbove, reinterpret_cast<LPARAM>(&covering));
  OffsetRgn(region.Get(), -client.left, -client.top);
  return region;
}

bool CopyNativeRegion(HRGN native, Point offset, RegionHandle region) {
  const DWORD size = GetRegionData(native, 0, nullptr);
  const Region part(AllocEmptyRegion());
  Buffer<uint8_t> bytes;
  if (size == 0 || !part || !bytes.Resize(size)) return false;
  auto* data = reinterpret_cast<RGNDATA*>(bytes.data());
  if (!GetRegionData(native, size, data)) return false;

  MakeRegionEmpty(region);
  // The rectangles follow directly after the header; `part` is reused as the operand for each.
  for (const RECT& band : std::span(reinterpret_cast<const RECT*>(&data->rdh + 1), data->rdh.nCount)) {
    const Rect rect = Offset(RectFromNative(band), offset.h, offset.v);
    SetRegionToRect(part.Get(), &rect);
    UnionRegions(region, part.Get(), region);
  }
  return true;
}

}  // namespace hvml::windows
