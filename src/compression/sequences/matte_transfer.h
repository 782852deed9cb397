#pragma once

#include "hvml/ports.h"

namespace hvml::compression {

/// Transfers the source where the matte, dithered to one bit, is black. With a routine, that is given the source and
/// the same area as a region.
void TransferThroughTemporaryWorld(const PixelMapRecord* source, const PixelMapRecord* matte,
                                   const PixelMapRecord* destination, const Rect* sourceRect, const Rect* matteRect,
                                   const Rect* destinationRect, int16_t mode, RegionHandle mask, BitsRoutine* routine);

}  // namespace hvml::compression
