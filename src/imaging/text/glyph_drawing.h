// Putting a laid-out run of glyphs into the current port, on the current device.
#pragma once

#include "imaging/text/glyph_run.h"

namespace hvml::imaging {

struct GlyphRun {
  std::span<const PlacedGlyph> glyphs;
  const Strike& strike;
  const FontOutput& font;
  Point pen;    ///< Where it starts, and what it is scaled about.
  Rect bounds;  ///< Before scaling.
};

Error DrawGlyphs(const GlyphRun& run);

}  // namespace hvml::imaging
