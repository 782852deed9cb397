// Turning a pixel pattern into the pixels of a destination. The pattern keeps the result for as long as it fits.
#pragma once

#include "hvml/patterns.h"
#include "pixels/blit_job.h"
#include "support/result.h"

namespace hvml::imaging {

/// The pattern's map as one that stands by itself, with its data as its pixels; good until they are resized. Nothing
/// unless it has pixels, and data for all of them.
std::optional<PixelMapRecord> ImageOfPattern(const PixelPatternRecord& pattern);

/// The colour that an RGB pattern stands for; nothing if its table is too short to say.
std::optional<RgbColor> ColorOfPattern(const PixelPatternRecord& pattern);

/// Gives a job, whose destination the current device matches, a pattern that is not one of bits, with its first row
/// and column at local `alignment`. kFailed for a malformed one.
Error PreparePatternForBlit(pixels::BlitJob& job, PixelPatternRecord& pattern, Point alignment);

}  // namespace hvml::imaging
