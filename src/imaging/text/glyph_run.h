// Laying out a run of characters as glyphs of a strike, and making an image of them.
#pragma once

#include "imaging/text/bit_image.h"
#include "imaging/text/font_provider.h"
#include "support/buffer.h"
#include "support/result.h"

namespace hvml::imaging {

/// False for a font without widths, or with a scale that would divide by zero.
bool IsUsable(const FontOutput& font);

/// Turns an extra for each pixel of the font's size into pixels before the remaining scaling.
Fixed ScaleExtraWidth(Fixed extra, const FontOutput& font);
/// `extra` widens every character but the space.
Fixed MeasureGlyphRun(ByteView text, const WidthTable& widths, Fixed extra);

struct PlacedGlyph {
  Rect rect;
  Point source;  ///< In the strike's image.
};

/// The glyphs that have ink, for a pen at `pen` and a fraction of a pixel to its right.
Result<Buffer<PlacedGlyph>> LayoutGlyphRun(ByteView text, const FontOutput& font, const Strike& strike, Fixed extra,
                                           Point pen, uint16_t fraction);

/// Holds the glyphs and the font's effects, for a pen that moves `advance` pixels.
Rect GlyphRunBounds(std::span<const PlacedGlyph> glyphs, const FontOutput& font, Point pen, int advance);

/// ORs the glyphs into the image, inside `clip`.
void BlitStrikeGlyphs(std::span<const PlacedGlyph> glyphs, const Strike& strike, const BitImage& image, Rect clip);

/// An image of `bounds`, in `storage`, of the glyphs with the font's effects.
Result<BitImage> RenderStyledGlyphs(std::span<const PlacedGlyph> glyphs, const Strike& strike, const FontOutput& font,
                                    const Rect& bounds, int baseline, Buffer<uint8_t>& storage);

}  // namespace hvml::imaging
