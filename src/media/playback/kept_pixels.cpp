/*
 * Copies an area of a world into an offscreen one at construction, and PutBack copies it back
 * through the same transfer, so that a failed composition leaves the earlier picture.
 */
#include "media/playback/kept_pixels.h"

#include "hvml/bit_transfer.h"
#include "media/playback/background.h"

namespace hvml::media {
namespace {

// A pixelFormat that is no four-character code gives way to the format for the map's depth.
PixelFormat FormatOf(const PixelMapRecord& map) {
  return IsFourCharacterFormat(map.pixelFormat) ? map.pixelFormat : FormatOfDepth(map.pixelSize);
}

/// In the colours with which a transfer copies pixels unchanged.
void Copy(const BitMapRecord* from, ColorDrawingPort* to, DeviceHandle device, const Rect& area, RegionHandle mask) {
  const WorldScope world(to, device);
  const ColorScope colors(kBlackRgb, kWhiteRgb);
  TransferPixelsBetweenMaps(from, PortBits(to), &area, &area, kModeCopy, mask);
}

}  // namespace

KeptPixels::KeptPixels(ColorDrawingPort* world, DeviceHandle device, const Rect& area)
    : world_(world), device_(device), area_(area) {
  if (!world || area.IsEmpty()) return;
  const PixelMapRecord* map = AsPixelMap(PortBits(world));
  // A port without a pixel map is kept as one bit per pixel.
  const PixelFormat format = map ? FormatOf(*map) : PixelFormat::kIndexed1;
  if (Failed(MakeOffscreenWorld(kept_.Out(), format, &area, map ? map->colorTable : nullptr, nullptr, 0))) return;
  LockWorldPixels(GetWorldPixelMap(kept_.Get()));
  // The copy has the bounds of the area itself, so one rectangle serves as source and destination
  // both ways.
  Copy(PortBits(world), kept_.Get(), nullptr, area_, nullptr);
}

void KeptPixels::PutBack(RegionHandle mask) const {
  if (kept_) Copy(PortBits(kept_.Get()), world_, device_, area_, mask);
}

}  // namespace hvml::media
