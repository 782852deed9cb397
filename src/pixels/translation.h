// Tables that give each value of an indexed pixel its colour, or the pixel that stands for it in another map.
#pragma once

#include "pixels/blit_job.h"
#include "pixels/pixel_conversion.h"

namespace hvml::pixels {

/// The colours that black and white turn into. Every other colour is mixed from them, bit by bit.
struct Tint {
  RgbColor fore = kBlackRgb;
  RgbColor back = kWhiteRgb;
};

/// The colour of each index of a map. The indices that its colour table leaves out become a ramp of greys.
PixelTable BuildTranslationTable(const BlitBitsDescription& indexed, RgbForm form);

/// The device's pixel for each index of a map.
PixelTable BuildColorizedTranslationTable(const BlitBitsDescription& indexed, const Tint& tint, int destinationDepth,
                                          const DeviceColors& device);

/// Builds the translation table of a job that needs one. A tinted or inverted copy becomes a plain copy through that
/// table, and a table that changes nothing is dropped.
void SetUpColorizeForBlit(BlitJob& job);

/// The same for a job that is dithered, whose table gives 0xRRGGBB colours.
void SetUpColorsForDithering(BlitJob& job);

}  // namespace hvml::pixels
