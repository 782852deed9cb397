/*
 * Converts coordinates, invalidates areas, makes regions and sets up the current port for drawing.
 * The scope classes save port settings when they are made and put them back when they end, so the
 * same port must be current at both moments.
 */
#include "components/controller/ports.h"

#include "hvml/low_memory.h"
#include "hvml/shapes.h"
#include "hvml/text.h"
#include "hvml/text_fitting.h"
#include "hvml/transfer_modes.h"
#include "support/geometry.h"

namespace hvml::controller {
namespace {

void SetTextStyle(int16_t font, int16_t size, uint8_t face, int16_t mode) {
  SetPortTextFont(font);
  SetPortTextSize(size);
  SetPortTextFace(face);
  SetPortTextMode(mode);
}

}  // namespace

// Only addresses are compared and `port` is never read through, so a pointer to a window that is
// already gone can be asked about.
bool IsListedWindow(ColorDrawingPort* port) {
  for (ToolboxWindow window = AsWindow(GetWindowList()); window; window = window->next) {
    if (&window->port == port) return true;
  }
  return false;
}

Point ToGlobal(ColorDrawingPort* port, Point local) {
  const PortScope scope(port);
  PortPointToGlobal(&local);
  return local;
}

Rect ToGlobal(ColorDrawingPort* port, const Rect& local) {
  // Local and global coordinates differ only by a shift, so converting the origin is enough for
  // the whole rectangle.
  const Point origin = ToGlobal(port, Point{});
  return Offset(local, origin.h, origin.v);
}

void InvalidateIn(ColorDrawingPort* window, const Rect& rect) {
  const PortScope scope(window);
  InvalidateWindowRect(&rect);
}

void InvalidateIn(ColorDrawingPort* window, RegionHandle region) {
  const PortScope scope(window);
  InvalidateWindowRegion(region);
}

OwnedRegion RegionOf(const Rect& rect) {
  OwnedRegion region(AllocEmptyRegion());
  if (region) SetRegionToRect(region.Get(), &rect);
  return region;
}

OwnedRegion CopyOfClip(RegionHandle clip) {
  // The copy starts out as everywhere, which is what remains when there is no clip to copy.
  OwnedRegion copy = RegionOf(kEverywhere);
  if (copy && clip) CopyRegionData(clip, copy.Get());
  return copy;
}

void LimitTo(const OwnedRegion& region, const OwnedRegion& limit) {
  if (region && limit) IntersectRegions(region.Get(), limit.Get(), region.Get());
}

ClipScope::ClipScope(RegionHandle clip) : saved_(AllocEmptyRegion()) {
  // Without room to save the old clip, the port's clip is left alone, since it could not be put
  // back.
  if (!saved_) return;
  GetPortClipRegion(saved_.Get());
  if (clip) {
    SetPortClipRegion(clip);
  } else {
    ClipPortToRect(&kEverywhere);
  }
}

ClipScope::~ClipScope() {
  if (saved_) SetPortClipRegion(saved_.Get());
}

PlainPenScope::PlainPenScope(const RgbColor& fore, const RgbColor& back) {
  SavePenSettings(&pen_);
  GetForeRgb(&fore_);
  GetBackRgb(&back_);
  ResetPenToNormal();
  SetForeRgb(&fore);
  SetBackRgb(&back);
}

PlainPenScope::~PlainPenScope() {
  RestorePenSettings(&pen_);
  SetForeRgb(&fore_);
  SetBackRgb(&back_);
}

SmallTextScope::SmallTextScope() {
  constexpr int16_t kApplicationFont = 1;
  constexpr int16_t kSize = 9;
  DrawingPort* port = nullptr;
  GetCurrentPort(&port);
  // This copies the whole port record, though the destructor uses only its four text settings.
  saved_ = *port;
  SetTextStyle(kApplicationFont, kSize, kFacePlain, kModeOr);
}

SmallTextScope::~SmallTextScope() { SetTextStyle(saved_.textFont, saved_.textSize, saved_.textFace, saved_.textMode); }

void DrawCentered(PString text, int left, int right, int baseline) {
  // The text was passed by value, so only this copy is cut short.
  TruncatePStringWithDots(right - left, &text, kTruncateEnd);
  // Between 10 and 110, a text 40 wide starts at (10 + 110 - 40) / 2 = 40.
  PlacePenAt((left + right - MeasureStringWidth(&text)) / 2, baseline);
  DrawPascalStringHost(&text);
}

}  // namespace hvml::controller
