/*
 * Keeps an offscreen picture of the bar in step with the screen, and copies the changed areas
 * across. RebuildBarWorld makes the picture's world for the shallowest screen under the bar, and
 * Compose and CopyToScreen do the drawing and the copying for the other functions. Without a world
 * the same drawing goes straight to the port, with the art in black and white.
 */
#include "components/controller/bar.h"

#include "components/controller/chapters.h"
#include "components/controller/layout.h"
#include "components/controller/palette.h"
#include "components/controller/parts.h"
#include "components/controller/ports.h"
#include "hvml/bit_transfer.h"
#include "hvml/codec_services.h"
#include "hvml/low_memory.h"
#include "hvml/transfer_modes.h"

namespace hvml::controller {
namespace {

int32_t SeedOf(PixelMapHandle map) { return (*map)->colorTable ? (*(*map)->colorTable)->seed : 0; }

PixelFormat FormatOf(const PixelMapRecord& map) {
  return IsFourCharacterFormat(map.pixelFormat) ? map.pixelFormat : FormatOfDepth(map.pixelSize);
}

/// Runs `draw` where the bar is composed, keeping it within `area`.
void Compose(Controller& c, const Rect& area, const std::function<void()>& draw) {
  const WorldScope world(c.bar.world ? c.bar.world.Get() : c.port);
  const OwnedRegion limit = RegionOf(area);
  // Offscreen, c.clip is left for CopyToScreen to apply; when drawing straight to the port, it has
  // to be applied here.
  if (!c.bar.world) LimitTo(limit, c.clip);
  const ClipScope clip(limit.Get());
  const PlainPenScope pen;
  draw();
}

void CopyToScreen(const Controller& c, const Rect& area) {
  const WorldScope screen(c.port);
  const bool isColor = c.art.IsColor();
  const PlainPenScope pen(isColor ? kBlackRgb : c.portForeColor, isColor ? kWhiteRgb : c.portBackColor);
  TransferPixelsBetweenMaps(PortBits(c.bar.world.Get()), PortBits(c.port), &area, &area, kModeCopy, c.clip.Get());
}

}  // namespace

DeviceHandle DeviceUnderBar(const Controller& c, bool withMovie) {
  if (!c.port) return nullptr;
  // Only the part of the bar within the port and the clip's bounds counts, but the movie's frame
  // is then added whole.
  Rect area = Intersection(c.bar.rect, c.port->portRect);
  if (c.clip) area = Intersection(area, (*c.clip.Get())->bounds);
  if (withMovie) area = Enclosing(area, c.movieFrame);
  area = ToGlobal(c.port, area);

  const auto depthOf = [](DeviceHandle device) { return (*(*device)->pixelMap)->pixelSize; };
  DeviceHandle shallowest = nullptr;
  // On a tie the first device stays: depths of 8, 4 and 4 choose the second. The answer is null if
  // no device overlaps the area.
  for (DeviceHandle device = GetDisplayDeviceList(); device; device = (*device)->next) {
    if (Overlap(area, (*device)->rect) && (!shallowest || depthOf(device) < depthOf(shallowest))) shallowest = device;
  }
  return shallowest;
}

void DestroyBarWorld(Controller& c) {
  c.bar.world.Reset();
  c.art.UseMono();
}

// Starts by destroying the old world, so if there is no device or the allocation fails, the bar is
// left to direct drawing in black and white.
void RebuildBarWorld(Controller& c) {
  DestroyBarWorld(c);
  c.bar.sliderIsCurrent = false;
  const DeviceHandle device = DeviceUnderBar(c);
  if (!device) return;

  const PixelMapRecord& screen = **(*device)->pixelMap;
  OffscreenWorld world = nullptr;
  if (Failed(NewImageWorldForCodec(&world, FormatOf(screen), &c.bar.rect, screen.colorTable, device, 0))) return;
  c.bar.world.Reset(world);
  LockWorldPixels(world->pixelMap);
  c.art.UseColor(c.portForeColor, c.portBackColor);
  ComposeBar(c);
}

void MatchBarWorldToScreen(Controller& c) {
  const DeviceHandle device = DeviceUnderBar(c);
  if (!device) return DestroyBarWorld(c);
  // Equal colour table seeds mean that the colours have not changed, so the world can stay.
  if (c.bar.world && SeedOf(c.bar.world.Get()->pixelMap) == SeedOf((*device)->pixelMap)) return;

  RebuildBarWorld(c);
  if (!c.palette.installed) InstallDefaultPalette(c);
}

void ComposeBar(Controller& c) {
  if (!c.bar.world) return;
  Compose(c, c.bar.rect, [&] { DrawAllParts(c); });
  c.bar.sliderIsCurrent = true;
}

void ShowBar(Controller& c) {
  if (!c.visible || !c.port) return;
  if (c.bar.world) return CopyToScreen(c, c.bar.rect);
  Compose(c, c.bar.rect, [&] { DrawAllParts(c); });
}

void InvalidateBar(const Controller& c) {
  if (c.portIsWindow && c.visible && c.MayInvalidate()) InvalidateIn(c.port, c.bar.rect);
}

void DrawOverBar(Controller& c, const Rect& area, const std::function<void()>& draw) {
  if (!c.visible || !c.port || area.IsEmpty()) return;
  Compose(c, area, draw);
  if (c.bar.world) CopyToScreen(c, area);
}

void RedrawPart(Controller& c, Part part) {
  DrawOverBar(c, c.bar[part], [&] { DrawPart(c, part); });
}

void SetPressed(Controller& c, Part part, bool pressed) {
  c.bar.pressed = pressed ? std::optional(part) : std::nullopt;
  RedrawPart(c, part);
}

void MoveThumb(Controller& c, TimeValue time) {
  if (c.bar[Part::kSlider].IsEmpty()) return;
  const Rect thumb = ThumbRectAt(c, time);
  const Rect old = std::exchange(c.bar[Part::kThumb], thumb);
  // A slider that is out of date is redrawn whole, even if the thumb has not moved.
  if (!std::exchange(c.bar.sliderIsCurrent, true)) {
    RedrawPart(c, Part::kSlider);
  } else if (thumb != old) {
    // Redraws only what the thumb left and entered: going from 100 to 110 across to 103 to 113
    // touches just 100 to 113.
    DrawOverBar(c, Enclosing(old, thumb), [&] { DrawPart(c, Part::kSlider); });
  }
  FollowChapters(c, time);
}

}  // namespace hvml::controller
