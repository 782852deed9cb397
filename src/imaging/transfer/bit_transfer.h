// The transfer calls, for the imaging layer itself. They need a current port, and only ever set the imaging error.
#pragma once

#include "hvml/bit_transfer.h"

namespace hvml::imaging {

// Goes through the current port's bits routine when the destination is that port's.
void TransferPixelsBetweenMaps(const BitMapRecord* source, const BitMapRecord* destination, const Rect* sourceRect,
                               const Rect* destinationRect, int16_t mode, RegionHandle maskRegion);
// A plain copy, with no mask region.
void TransferPixelsWithMask(const BitMapRecord* source, const BitMapRecord* mask, const BitMapRecord* destination,
                            const Rect* sourceRect, const Rect* maskRect, const Rect* destinationRect);
// `mask` may be null, with `maskRect` null too, and so may `maskRegion`. The port's bits routine
// is not called.
void TransferPixelsWithDeepMask(const BitMapRecord* source, const BitMapRecord* mask, const BitMapRecord* destination,
                                const Rect* sourceRect, const Rect* maskRect, const Rect* destinationRect, int16_t mode,
                                RegionHandle maskRegion);
// Draws into the current port. A null `destinationRect` sets kBadParameter.
void DefaultBitsDrawing(const BitMapRecord* source, const Rect* sourceRect, const Rect* destinationRect, int16_t mode,
                        RegionHandle maskRegion);
// The unnamed parameters are ignored, and so is the pattern flag in `mode`.
void PixelTransferRequestEntry(const BitMapRecord* source, const BitMapRecord* mask, const BitMapRecord* destination,
                               const Rect* sourceRect, const Rect* maskRect, const Rect* destinationRect, int16_t mode,
                               const void*, RegionHandle maskRegion, RegionHandle, RegionHandle, int32_t);

void ScrollPixelsInRect(const Rect* rect, int16_t dh, int16_t dv, RegionHandle updateRegion);

// The seed's colour is read from the current port, not from `source`. With a null `match`, every
// other colour is a boundary.
void SeedFillColor(const BitMapRecord* source, const BitMapRecord* destination, const Rect* sourceRect,
                   const Rect* destinationRect, int16_t seedH, int16_t seedV, ColorMatchRoutine match,
                   int32_t clientData);
// With a null `match`, pixels of the target colour are the boundary. `target` is read even when a
// routine is given, so it must not be null.
void ComputeColorMask(const BitMapRecord* source, const BitMapRecord* destination, const Rect* sourceRect,
                      const Rect* destinationRect, const RgbColor* target, ColorMatchRoutine match, int32_t clientData);

}  // namespace hvml::imaging
