/*
 * Draws a source through a matte by first reducing the matte to a one-bit stencil of the source
 * rectangle's size, held in a temporary world for the length of the call. Without a custom routine
 * the stencil goes straight to the deep-mask transfer. With one, it becomes a region that is
 * mapped to the destination and cut by the caller's mask, because a routine takes a region and no
 * matte.
 */
#include "compression/sequences/matte_transfer.h"

#include "compression/sequences/worlds.h"
#include "hvml/bit_transfer.h"
#include "hvml/image_compression.h"
#include "hvml/imaging.h"
#include "imaging/scopes.h"
#include "support/geometry.h"

namespace hvml::compression {
namespace {

/// The matte as a one-bit image of the source's size.
class Stencil {
 public:
  Stencil(const PixelMapRecord& matte, const Rect& matteRect, const Rect& sourceRect)
      : matte_(matte), matteRect_(matteRect), rect_(RectOfSize(sourceRect.Width(), sourceRect.Height())) {
    const WorldRequest request = {.width = rect_.Width(), .rows = rect_.Height(), .depth = 1, .isTemporary = true};
    // An early return here leaves nothing drawn. The stencil must be tested before Bits or
    // AsRegion, which reach through the world.
    if (Failed(MakeOrUpdateSequenceWorld(*world_.Out(), request))) return;
    if (Failed(Draw(matteRect_, kModeDitherFlag))) Draw(matteRect_, kModeCopy);
  }

  explicit operator bool() const { return static_cast<bool>(world_); }
  const BitMapRecord* Bits() const { return AsBitMap(*world_.Get()->pixelMap); }
  const Rect* Bounds() const { return &rect_; }

  /// Null when even the undithered matte is too intricate for a region.
  OwnedRegion AsRegion() {
    OwnedRegion region(AllocEmptyRegion());
    if (region && Failed(RegionFromBitImage(region.Get(), Bits()))) {
      // Dithering breaks greys into scattered dots; a plain copy over the same bits gives fewer,
      // larger areas.
      Draw(matteRect_, kModeCopy);
      if (Failed(RegionFromBitImage(region.Get(), Bits()))) region.Reset();
    }
    return region;
  }

 private:
  Error Draw(const Rect& from, int16_t mode) {
    const WorldScope current(world_.Get());
    TransferPixelsBetweenMaps(AsBitMap(&matte_), PortBits(world_.Get()), &from, &rect_, mode, nullptr);
    return GetImagingError();
  }

  const PixelMapRecord matte_;
  const Rect matteRect_;
  const Rect rect_;
  OwnedWorld world_;
};

}  // namespace

void TransferThroughTemporaryWorld(const PixelMapRecord* source, const PixelMapRecord* matte,
                                   const PixelMapRecord* destination, const Rect* sourceRect, const Rect* matteRect,
                                   const Rect* destinationRect, int16_t mode, RegionHandle mask, BitsRoutine* routine) {
  if (!source || !matte || !destination || !sourceRect || !matteRect || !destinationRect) return;
  Stencil stencil(*matte, *matteRect, *sourceRect);

  if (!routine || routine == kNoCustomTransfer) {
    if (!stencil) return;
    return TransferPixelsWithDeepMask(AsBitMap(source), stencil.Bits(), AsBitMap(destination), sourceRect,
                                      stencil.Bounds(), destinationRect, mode, mask);
  }

  const OwnedRegion area = stencil ? stencil.AsRegion() : OwnedRegion();
  if (area) {
    // The region is in stencil coordinates and the mask in those of the destination, so mapping
    // comes first. With a stencil 100 wide and a destination from 50 to 250, column 10 lands at
    // 70.
    MapRegionBetweenRects(area.Get(), stencil.Bounds(), destinationRect);
    if (mask) IntersectRegions(area.Get(), mask, area.Get());
  }
  routine(AsBitMap(source), sourceRect, destinationRect, mode, area ? area.Get() : mask);
}

}  // namespace hvml::compression
