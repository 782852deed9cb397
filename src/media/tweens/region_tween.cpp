/*
 * Produces the region for one moment of a region tween from a copy of the stored shape. A stored
 * region is mapped from one rectangle to the other, while a picture is drawn into a one-bit world
 * and traced.
 */
#include "media/tweens/region_tween.h"

#include "hvml/imaging.h"
#include "hvml/pictures.h"
#include "hvml/shapes.h"
#include "support/stored_records.h"

namespace hvml::tweens {
namespace {

Result<OwnedRegion> MapStoredRegion(OwnedHandle stored, const Rect& from, const Rect& to) {
  // Swaps the bytes in place, so it must be given a copy, as PlaceShape does.
  SwapRegionToHost(BytesOf(stored.Get()));
  OwnedRegion region(stored.Take().As<RegionRecord>());
  MapRegionBetweenRects(region.Get(), &from, &to);
  return region;
}

Result<OwnedRegion> TracePicture(PictureHandle picture, const Rect& frame) {
  OwnedRegion region(AllocEmptyRegion());
  if (!region) return Error::kOutOfMemory;
  // An empty frame has nothing to trace, so the region stays empty and no world is made.
  if (frame.IsEmpty()) return region;

  OwnedWorld world;
  TRY(MakeOffscreenWorld(world.Out(), PixelFormat::kIndexed1, &frame, nullptr, nullptr, 0));
  const WorldScope current(world.Get());
  EraseRectShape(&frame);
  PlayPicture(picture, &frame);
  // A picture cut short draws only part of its shape.
  TRY(GetImagingError());
  TRY(RegionFromBitImage(region.Get(), AsBitMap(*world.Get()->pixelMap)));
  return region;
}

}  // namespace

Result<OwnedRegion> PlaceShape(const Shape& shape, const Rect& from, const Rect& to) {
  OwnedHandle copy;
  TRY(HandleFromBytes(shape.bytes.data(), copy.Out(), shape.bytes.size()));
  if (shape.type == kTweenRegionAtom) return MapStoredRegion(std::move(copy), from, to);
  return TracePicture(copy.Get().As<PictureRecord>(), to);
}

}  // namespace hvml::tweens
