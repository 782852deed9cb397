/*
 * Places, shows and draws the icon that stands in for a hidden bar, and animates an outline
 * between two rectangles. PlaceBadge turns the movie's region into a square, BadgeRegion turns
 * that square and the icon's mask into the area covered, and UpdateBadge flips the shown state and
 * has the movie's clip follow.
 */
#include "components/controller/badge.h"

#include "components/controller/attachment.h"
#include "components/controller/input.h"
#include "components/controller/ports.h"
#include "components/outputs.h"
#include "hvml/shapes.h"
#include "hvml/transfer_modes.h"
#include "support/wide.h"

namespace hvml::controller {
namespace {

// For a region whose bounds have left 0 and bottom 240, the square runs from 6 to 38 across and
// from 202 to 234 down.
Rect BadgeSquareOf(RegionHandle region) {
  constexpr int kSize = 32;
  constexpr int kMargin = 6;
  const Rect& bounds = (*region)->bounds;
  return Offset(RectOfSize(kSize, kSize), bounds.left + kMargin, bounds.bottom - kMargin - kSize);
}

OwnedRegion RegionOfIcon(ColorIconHandle icon, const Rect& square) {
  OwnedRegion region(AllocEmptyRegion());
  if (!region || !icon) return region;
  // The mask's bits lie directly after the icon's record in the same block, so the block must not
  // move while baseAddress points into it.
  const HandleLock lock(icon);
  BitMapRecord mask = (*icon)->mask;
  mask.baseAddress = reinterpret_cast<uint8_t*>(*icon + 1);
  RegionFromBitImage(region.Get(), &mask);
  OffsetRegionBy(region.Get(), square.left - mask.bounds.left, square.top - mask.bounds.top);
  return region;
}

constexpr int kZoomSteps = 7;

// Step 0 gives `from` and step 7 gives `to`. An edge going from 0 to 70 is at 30 in step 3.
Rect ZoomStep(const Rect& from, const Rect& to, int step) {
  const auto between = [&](int16_t Rect::*edge) {
    return from.*edge + math::MulDivVia64(to.*edge - from.*edge, step, kZoomSteps);
  };
  return RectOf(between(&Rect::top), between(&Rect::left), between(&Rect::bottom), between(&Rect::right));
}

}  // namespace

void PlaceBadge(Controller& c) {
  if (!c.movieRegion) return;
  c.badge.square = BadgeSquareOf(c.movieRegion.Get());
  if (!c.badge.used || !c.art.BadgeIcon()) return;
  if (const OwnedRegion region = BadgeRegion(c)) c.badge.bounds = (*region.Get())->bounds;
}

OwnedRegion BadgeRegion(const Controller& c) {
  OwnedRegion region = RegionOfIcon(c.art.BadgeIcon(), c.badge.square);
  LimitTo(region, c.clip);
  return region;
}

bool BadgeBelongs(const Controller& c) { return c.badge.used && c.playback.rate == 0 && !c.visible; }

void UpdateBadge(Controller& c) {
  if (c.badge.shown == BadgeBelongs(c)) return;
  // Flipped before UpdateMovieClip, which reads it to decide whether to cut out the badge.
  c.badge.shown = !c.badge.shown;
  if (c.moviePortIsWindow && c.MayInvalidate()) InvalidateIn(c.moviePort, c.badge.bounds);
  UpdateMovieClip(c);
}

Error DrawBadge(Controller& c, RegionHandle movieRegion, RegionHandle* badgeRegion) {
  Deliver(badgeRegion, nullptr);
  if (!movieRegion) return Error::kBadParameter;
  const ColorIconHandle icon = c.art.BadgeIcon();
  if (!icon) return Error::kNone;

  const Rect square = BadgeSquareOf(movieRegion);
  const ClipScope clip(c.clip.Get());
  DrawColorIcon(&square, icon);
  // Take hands the region to the caller, who then owns it. It is not limited to c.clip, unlike
  // that of BadgeRegion.
  if (badgeRegion) *badgeRegion = RegionOfIcon(icon, square).Take();
  return Error::kNone;
}

void AnimateZoom(const Controller& c, const Rect& from, const Rect& to) {
  constexpr RgbColor kRed = {0xFFFF, 0, 0};
  if (!c.portIsWindow || !WindowOfPort(c.port)->visible) return;
  const Rect swept = Enclosing(from, to);
  const OwnedRegion limit = CopyOfClip(c.clip.Get());
  if (!limit || !DoesRectTouchRegion(&swept, limit.Get())) return;
  const Point origin = ToGlobal(c.port, Point{});
  if (c.clip) OffsetRegionBy(limit.Get(), origin.h, origin.v);

  DrawingPort* desktop = nullptr;
  GetDesktopPort(&desktop);
  const PortScope port(desktop);
  const ClipScope clip(limit.Get());
  const PlainPenScope pen(kRed);
  SetPenMode(kModePatternXor);
  const auto toggleOutline = [&](int step) {
    const Rect outline = Offset(ZoomStep(from, to, step), origin.h, origin.v);
    OutlineRectShape(&outline);
  };
  // With exclusive-or, drawing an outline a second time removes it. Each step draws its own before
  // removing the previous one, so an outline stays visible throughout; the call after the loop
  // removes that of step 7.
  for (int step = 0; step <= kZoomSteps; ++step) {
    toggleOutline(step);
    Wait(1);
    if (step > 0) toggleOutline(step - 1);
    Wait(1);
  }
  toggleOutline(kZoomSteps);
}

}  // namespace hvml::controller
