/*
 * Scrolls part of the current port by copying its pixels onto itself, and erases what the copy
 * leaves uncovered. Regions decide everything: the shown part of the rectangle, shifted and cut to
 * itself, is what can move, less whatever would cross between screens with different colours. The
 * difference between the two becomes the update region.
 */
#include "hvml/shapes.h"
#include "imaging/devices/devices.h"
#include "imaging/error.h"
#include "imaging/ports/current_port.h"
#include "imaging/regions/regions.h"
#include "imaging/scopes.h"
#include "imaging/transfer/bit_transfer.h"
#include "imaging/transfer/color_scopes.h"
#include "support/geometry.h"
#include "support/result.h"

namespace hvml::imaging {
namespace {

/// Pixels cannot move onto a screen with other colours. Taking them out of `moved` leaves them to be redrawn.
Error LeaveOutScreenCrossings(const DrawingPort& port, const Rect& rect, int dh, int dv, RegionHandle moved) {
  if (!(*GetFirstDisplayDevice())->next || !PortIsOnScreen(port)) return Error::kNone;
  const OwnedRegion crossing(AllocEmptyRegion());
  TRY(ImagingError());

  // Screen rectangles are global; adding the origin of the port's bounds makes them local. An
  // inactive screen counts as empty and so takes nothing out.
  const Point origin = ResolvePortBits(&port.bits)->bounds.TopLeft();
  const auto localRectOf = [&](DeviceHandle screen) {
    return (*screen)->Has(kActiveDeviceBit) ? Offset((*screen)->rect, origin.h, origin.v) : Rect{};
  };
  for (const DeviceHandle from : DeviceChain()) {
    const Rect arriving = Offset(Intersection(rect, localRectOf(from)), dh, dv);
    for (const DeviceHandle to : DeviceChain()) {
      if (ColorSeedOf(from) == ColorSeedOf(to)) continue;
      const Rect crossed = Intersection(arriving, localRectOf(to));
      SetRegionToRect(crossing.Get(), &crossed);
      SubtractRegions(moved, crossing.Get(), moved);
    }
  }
  return ImagingError();
}

Error Scroll(DrawingPort& port, const Rect& rect, int16_t dh, int16_t dv, RegionHandle updateRegion) {
  const OwnedRegion shown(AllocEmptyRegion());
  const OwnedRegion moved(AllocEmptyRegion());
  TRY(ImagingError());

  SetRegionToRect(shown.Get(), &rect);
  IntersectRegions(shown.Get(), port.visibleRegion, shown.Get());
  IntersectRegions(shown.Get(), port.clipRegion, shown.Get());
  // With a fully visible rectangle from 0 to 100 and dh of 10, shown is 0 to 100, moved is 10 to
  // 100, and 0 to 10 is left to update.
  CopyRegionData(shown.Get(), moved.Get());
  OffsetRegionBy(moved.Get(), dh, dv);
  IntersectRegions(moved.Get(), shown.Get(), moved.Get());
  TRY(ImagingError());
  TRY(LeaveOutScreenCrossings(port, rect, dh, dv, moved.Get()));

  {
    // A rectangle that reaches the ends of the coordinates cannot be moved whole.
    const Rect movedWhole = Offset(rect, dh, dv);
    // A changed size shows that an edge left the coordinate range. The bounds of the moved region
    // then serve as the destination, and the source is worked back from them.
    const bool wraps = movedWhole.Width() != rect.Width() || movedWhole.Height() != rect.Height();
    const Rect to = wraps ? (*moved.Get())->bounds : movedWhole;
    const Rect from = Offset(to, -dh, -dv);
    // The enclosing block ends this scope before the erase below, which thus finds the port's own
    // colours again.
    const PlainColorsScope plainColors;
    TransferPixelsBetweenMaps(&port.bits, &port.bits, &from, &to, kModeCopy, moved.Get());
  }
  if (!updateRegion) return Error::kNone;

  SubtractRegions(shown.Get(), moved.Get(), updateRegion);
  TRY(ImagingError());
  hvml::EraseRegionShape(updateRegion);
  return Error::kNone;
}

}  // namespace

void ScrollPixelsInRect(const Rect* rect, int16_t dh, int16_t dv, RegionHandle updateRegion) {
  DrawingPort& port = *CurrentPort();
  // With a hidden pen or no distance nothing moves, yet a given update region is still emptied, so
  // the caller never reads stale contents.
  if (port.penVisibility >= 0 && (dh != 0 || dv != 0)) {
    Report(Scroll(port, *rect, dh, dv, updateRegion));
  } else if (updateRegion) {
    MakeRegionEmpty(updateRegion);
  }
}

}  // namespace hvml::imaging
