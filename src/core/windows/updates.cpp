// The update region: what a window still has to draw.
#include "core/windows/binding.h"
#include "core/windows/calls.h"
#include "core/windows/mirror.h"
#include "core/windows/window_list.h"
#include "hvml/regions.h"

namespace hvml::windows {
namespace {

/// The local coordinates of the screen's corner.
Point ScreenCornerOf(ToolboxWindow window) { return (*window->port.pixelMap)->bounds.TopLeft(); }

// The returned Region owns its block, so as a temporary in a call it lives until
// ChangeUpdateRegion has finished with the handle.
Region RegionOfRect(const Rect* rect) {
  Region region(AllocEmptyRegion());
  SetRegionToRect(region.Get(), rect);
  return region;
}

/// Combines the current window's update region with the part of `local` that is inside its clip.
template <auto kCombine>
void ChangeUpdateRegion(RegionHandle local) {
  const ToolboxWindow window = CurrentPortWindow();
  if (!window || !local) return;
  const Region change(AllocEmptyRegion());
  if (!change) return;
  const Point corner = ScreenCornerOf(window);
  IntersectRegions(local, window->port.clipRegion, change.Get());
  // The update region is kept in screen coordinates. With the screen's corner at local (-100,
  // -50), local (10, 10) moves by (100, 50) to (110, 60).
  OffsetRegionBy(change.Get(), -corner.h, -corner.v);
  kCombine(window->updateRegion, change.Get(), window->updateRegion);
}

}  // namespace

void InvalidateWindowRegion(RegionHandle region) { ChangeUpdateRegion<UnionRegions>(region); }
void InvalidateWindowRect(const Rect* rect) { ChangeUpdateRegion<UnionRegions>(RegionOfRect(rect).Get()); }
void ValidateWindowRect(const Rect* rect) { ChangeUpdateRegion<SubtractRegions>(RegionOfRect(rect).Get()); }

void RecomputeWindowRegions(ToolboxWindow window) {
  // Puts back the full region that an earlier call may have saved; otherwise its handle would be
  // overwritten below and lost.
  RestoreSavedVisibleRegion(window);
  if (Failed(RefreshWindowFromNative(window))) return;

  const RegionHandle visible = window->port.visibleRegion;
  // Without room for the copy the visible region stays whole, since it could not be restored after
  // narrowing.
  if (const RegionHandle saved = AllocEmptyRegion()) {
    CopyRegionData(visible, saved);
    BindingOf(window).savedVisibleRegion = saved;
    const Point corner = ScreenCornerOf(window);
    // Moves the update region into local coordinates to match `visible`. The shift need not be
    // undone, because the region is emptied below.
    OffsetRegionBy(window->updateRegion, corner.h, corner.v);
    IntersectRegions(visible, window->updateRegion, visible);
  }
  MakeRegionEmpty(window->updateRegion);
}

void RestoreSavedVisibleRegion(ToolboxWindow window) {
  if (!ListedWindow(window)) return;
  // Takes the block over and releases it on return; the field is cleared so that a second call
  // copies nothing.
  const Region saved(BindingOf(window).savedVisibleRegion);
  BindingOf(window).savedVisibleRegion = nullptr;
  if (saved) CopyRegionData(saved.Get(), window->port.visibleRegion);
}

}  // namespace hvml::windows
