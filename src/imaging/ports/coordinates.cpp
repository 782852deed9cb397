/*
 * Changes the current port's pixels, coordinates and clip. Global coordinates are local ones minus
 * the top left corner of the pixel bounds, so moving those bounds moves the port across the
 * screen, and the conversions just add or subtract that corner.
 */
#include "imaging/ports/coordinates.h"

#include "imaging/ports/current_port.h"
#include "imaging/ports/pattern_alignment.h"
#include "imaging/regions/regions.h"
#include "support/geometry.h"

namespace hvml::imaging {
namespace {

/// In local coordinates. Its top left corner is the origin of the global ones.
Rect& PixelBounds() { return ResolvePortBits(&CurrentPort()->bits)->bounds; }

}  // namespace

void SetPortBitMap(const BitMapRecord* bits) {
  // Ignored for a port with colour, just as SetPortPixelMap is for one without.
  if (!CurrentColorPort()) CurrentPort()->bits = *bits;
}

void SetPortPixelMap(PixelMapHandle map) {
  if (ColorDrawingPort* port = CurrentColorPort()) port->pixelMap = map;
}

void SetPortSize(int16_t width, int16_t height) {
  Rect& rect = CurrentPort()->portRect;
  rect = Offset(RectOfSize(width, height), rect.left, rect.top);
}

void PlacePortAtGlobal(int16_t h, int16_t v) {
  Rect& bounds = PixelBounds();
  // Solves for the bounds that put the port's corner at the given place. With both corners at 0, a
  // target of h 20, v 50 moves the bounds to -20, -50.
  const Point shift = CurrentPort()->portRect.TopLeft() - Point{v, h} - bounds.TopLeft();
  bounds = Offset(bounds, shift.h, shift.v);
}

void ChangePortOrigin(int16_t h, int16_t v) {
  DrawingPort& port = *CurrentPort();
  const Point shift = Point{v, h} - port.portRect.TopLeft();
  port.portRect = Offset(port.portRect, shift.h, shift.v);
  // Bounds and visible region move along with the port's rectangle, so the port stays where it is
  // on the screen. The clip region keeps its numbers.
  PixelBounds() = Offset(PixelBounds(), shift.h, shift.v);
  OffsetRegionBy(port.visibleRegion, shift.h, shift.v);
  MovePatternAlignment(port, shift);
}

void PortPointToGlobal(Point* point) { *point = *point - PixelBounds().TopLeft(); }
void GlobalPointToPort(Point* point) { *point = *point + PixelBounds().TopLeft(); }
Rect GlobalRectToPort(const Rect& global) { return Offset(global, PixelBounds().left, PixelBounds().top); }

void SetPortClipRegion(RegionHandle region) { CopyRegionData(region, CurrentPort()->clipRegion); }
void GetPortClipRegion(RegionHandle region) { CopyRegionData(CurrentPort()->clipRegion, region); }
void ClipPortToRect(const Rect* rect) { SetRegionToRect(CurrentPort()->clipRegion, rect); }

}  // namespace hvml::imaging
