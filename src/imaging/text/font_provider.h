// Where the standard text routines get their bitmap fonts. The library installs no provider, so they draw nothing.
#pragma once

#include <array>

#include "hvml/text.h"
#include "support/bytes.h"

namespace hvml::imaging {

/// The glyphs of a font, side by side in one image. The last glyph of its tables stands for those that it lacks.
struct Strike {
  struct Rows {
    uint8_t first;
    uint8_t count;
  };
  static constexpr int16_t kMissing = -1;

  uint8_t firstCharacter;
  int16_t kerningOrigin;
  int16_t ascent;
  int16_t rowBytes;
  ByteView image;
  std::span<const uint16_t> locations;  ///< The column where each glyph starts, and where the last one ends.
  std::span<const int16_t> offsets;     ///< From the kerning origin to each glyph's image, or kMissing.
  std::span<const Rows> rows;           ///< Empty when every glyph has the full height.
};

struct WidthTable {
  std::array<Fixed, 256> advances;
  int16_t size;
  /// The horizontal scaling that the provider has done itself.
  int16_t numerator = 1;
  int16_t denominator = 1;
  const std::array<Flag, 256>* leadBytes = nullptr;  ///< Of two-byte characters; null for a font without any.
};

/// What is left for the renderer to do, in pixels.
struct StyleEffects {
  uint8_t bold;
  uint8_t italic;  ///< In 16 rows.
  uint8_t underline;
  uint8_t shadow;
  int8_t extraWidth;

  bool Any() const { return bold || italic || underline || shadow; }
  int ShadowDepth() const { return shadow & 3; }
};

struct FontOutput {
  FontMetricsRecord metrics;
  StyleEffects effects;
  /// The scaling that is left to do.
  Point numerator;
  Point denominator;
  const WidthTable* widths;
};

struct FontProvider {
  /// The font for a port's text state, good until the next call; null if there is none.
  const FontOutput* (*swapFont)(const DrawingPort& port, Point numerator, Point denominator);
  /// Null on failure.
  const Strike* (*getStrike)(const FontOutput& font);
  void (*releaseStrike)(const Strike* strike);
};

inline const FontProvider* gFontProvider = nullptr;

}  // namespace hvml::imaging
