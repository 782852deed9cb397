// Pixel patterns in a picture that is being recorded.
#pragma once

#include "hvml/patterns.h"

namespace hvml::imaging {

/// Whether the pattern has a known type and all that goes with it.
bool IsRecordable(const PixelPatternRecord& pattern);

// These two are for recordable patterns.

/// The seeds of their colour tables do not count.
bool PixelPatternsEqual(const PixelPatternRecord& a, const PixelPatternRecord& b);
void WritePixelPatternData(const PixelPatternRecord& pattern);

}  // namespace hvml::imaging
