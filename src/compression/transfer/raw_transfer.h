// Moving pixels between maps with the raw decompressor's blitters, or else with the imaging layer's.
#pragma once

#include "hvml/image_compression.h"

namespace hvml::compression {

void TransferPixelsThroughRawCodec(const PixelMapRecord* source, const PixelMapRecord* destination,
                                   const Rect* sourceRect, const Rect* destinationRect, int16_t mode, RegionHandle mask,
                                   uint16_t rawPathFlags, BitsRoutine* custom);

Error TransferPixelsAcrossScreens(const PixelMapRecord* source, const PixelMapRecord* destination,
                                  const Rect* sourceRect, const Rect* destinationRect, int16_t mode, RegionHandle mask);

/// The decompressor that transfers keep open; none before the first.
ComponentInstance RawTransferInstance();

/// The next transfer opens it again.
void CloseRawTransferInstance();

void ForgetRawTransfer();

}  // namespace hvml::compression
