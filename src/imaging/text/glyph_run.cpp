/*
 * Turns text into positioned glyphs, computes the room they need and renders them with the font's
 * effects. LayoutGlyphRun gives each inked character a target rectangle and a place in the strike;
 * GlyphRunBounds encloses these rectangles, and RenderStyledGlyphs copies the glyphs into an image
 * of that size and styles it. The font should pass IsUsable first, because the scaling divides by
 * its fields. Positions and sizes here are those before the font's remaining scaling.
 */
#include "imaging/text/glyph_run.h"

#include "support/fixed_point.h"

namespace hvml::imaging {
namespace {

constexpr uint8_t kSpace = ' ';
constexpr int kSlantShift = 4;
constexpr int kLeastRowsForShadow = 4;
constexpr int kLeastDescentForUnderline = 2;

/// A two-byte character is known by its lead byte.
void ForEachCharacter(ByteView text, const WidthTable& widths, auto visit) {
  // The byte after a lead byte is skipped without being read, so a lead byte at the very end of
  // the text is still visited and simply ends the loop.
  for (size_t i = 0; i < text.size(); i += widths.leadBytes && (*widths.leadBytes)[text[i]] ? 2 : 1) visit(text[i]);
}

Fixed TruncatedRatio(int16_t numerator, int16_t denominator) {
  return Saturate<Fixed>(int64_t{numerator} * kFixedOne / denominator);
}

/// Nothing for a character that is drawn as a blank.
std::optional<size_t> GlyphIndexOf(uint8_t character, const Strike& strike) {
  if (character == kSpace) return std::nullopt;
  // Tries the character's own glyph, then the last one of the table. A character below
  // `firstCharacter` gives a negative difference that becomes a huge size_t, so the single bounds
  // check covers both ends; an empty table is caught the same way.
  for (const size_t index : {static_cast<size_t>(character - strike.firstCharacter), strike.offsets.size() - 1}) {
    if (index < strike.offsets.size() && strike.offsets[index] != Strike::kMissing) return index;
  }
  return std::nullopt;
}

PlacedGlyph PlaceGlyph(size_t index, const Strike& strike, Point pen) {
  // `firstRow` moves the rectangle and the source alike, which leaves out blank rows at the top.
  // With the pen at row 100, an ascent of 12 and a first row of 3, the glyph starts at row 91.
  const int firstRow = strike.rows.empty() ? 0 : strike.rows[index].first;
  const int rowCount = strike.rows.empty() ? strike.image.size() / strike.rowBytes : strike.rows[index].count;
  const int width = strike.locations[index + 1] - strike.locations[index];
  return {.rect = Offset(RectOfSize(width, rowCount), pen.h + strike.kerningOrigin + strike.offsets[index],
                         pen.v - strike.ascent + firstRow),
          .source = PointAt(strike.locations[index], firstRow)};
}

Rect WithRoomForEffects(const Rect& plain, const FontOutput& font) {
  const StyleEffects& effects = font.effects;
  const int shadow = effects.ShadowDepth();
  // The room has to match what the effects do to the image. ShadowRun smears by depth + 1 to the
  // right and down, so only those sides grow. ShearItalic moves the lowest row left by descent *
  // italic / 16: 2 pixels for a descent of 4 and a slant of 8.
  const int shadowRoom = shadow != 0 ? shadow + 1 : 0;
  const int leanLeft = font.metrics.descent * effects.italic >> kSlantShift;
  const int leanRight =
      effects.italic ? ((font.metrics.ascent + shadow) * effects.italic >> kSlantShift) - effects.extraWidth : 0;
  return RectOf(plain.top, plain.left - leanLeft, plain.bottom + shadowRoom,
                plain.right + leanRight + effects.bold + shadowRoom);
}

}  // namespace

bool IsUsable(const FontOutput& font) {
  // `numerator.h` counts as a divisor too, because ScaleExtraWidth uses that ratio upside down.
  return font.widths && font.widths->denominator != 0 && font.numerator.h != 0 && font.denominator.h != 0 &&
         font.denominator.v != 0;
}

Fixed ScaleExtraWidth(Fixed extra, const FontOutput& font) {
  const WidthTable& widths = *font.widths;
  const Fixed sized = WrappingMultiply(extra, widths.size);
  const Fixed scaled = math::MultiplyFixed(sized, TruncatedRatio(widths.numerator, widths.denominator));
  // Undoes in advance the stretching that the drawing will do. An extra of 0.5 at size 12 is 6
  // pixels; with 2 to 1 still to be scaled it becomes 3 here, and 6 again when drawn.
  return math::MultiplyFixed(scaled, TruncatedRatio(font.denominator.h, font.numerator.h));
}

Fixed MeasureGlyphRun(ByteView text, const WidthTable& widths, Fixed extra) {
  int64_t width = 0;
  ForEachCharacter(text, widths, [&](uint8_t character) {
    width += widths.advances[character];
    if (character != kSpace) width += extra;
  });
  return Saturate<Fixed>(width);
}

Result<Buffer<PlacedGlyph>> LayoutGlyphRun(ByteView text, const FontOutput& font, const Strike& strike, Fixed extra,
                                           Point pen, uint16_t fraction) {
  Buffer<PlacedGlyph> glyphs;
  if (!glyphs.Resize(text.size())) return Error::kOutOfMemory;
  size_t count = 0;
  int64_t advance = fraction;
  ForEachCharacter(text, *font.widths, [&](uint8_t character) {
    const std::optional<size_t> index = GlyphIndexOf(character, strike);
    // The fraction is dropped for the position alone and kept in `advance`, so rounding errors do
    // not add up. Starting at 0.5 with advances of 5.25, the glyphs land at 0, 5 and 11. A
    // character without a glyph moves the pen by the space's advance, without `extra`.
    if (index) glyphs[count++] = PlaceGlyph(*index, strike, pen + PointAt(advance >> math::kFixedBits, 0));
    advance += index ? int64_t{font.widths->advances[character]} + extra : font.widths->advances[kSpace];
  });
  glyphs.Truncate(count);
  return glyphs;
}

Rect GlyphRunBounds(std::span<const PlacedGlyph> glyphs, const FontOutput& font, Point pen, int advance) {
  const auto cell = [&](int width) {
    return RectOf(pen.v - font.metrics.ascent, pen.h, pen.v + font.metrics.descent, pen.h + width);
  };
  Rect bounds = cell(0);
  for (const PlacedGlyph& glyph : glyphs) bounds = Enclosing(bounds, glyph.rect);
  bounds = WithRoomForEffects(bounds, font);
  // The line runs under spaces as well, so the bounds must span the whole advance and not just the
  // ink.
  return font.effects.underline ? Enclosing(bounds, cell(advance)) : bounds;
}

void BlitStrikeGlyphs(std::span<const PlacedGlyph> glyphs, const Strike& strike, const BitImage& image, Rect clip) {
  clip = Intersection(clip, image.bounds);
  for (const PlacedGlyph& glyph : glyphs) {
    const Rect shown = Intersection(glyph.rect, clip);
    const Point toSource = glyph.source - glyph.rect.TopLeft();
    for (int v = shown.top; v < shown.bottom; ++v) {
      const Point from = PointAt(shown.left, v) + toSource;
      // The cast turns a column past 32767 back from a negative coordinate: -25536 becomes 40000.
      OrPixels(strike.image.subspan(from.v * strike.rowBytes, strike.rowBytes), static_cast<uint16_t>(from.h),
               image.Row(v), shown.left - image.bounds.left, shown.Width());
    }
  }
}

Result<BitImage> RenderStyledGlyphs(std::span<const PlacedGlyph> glyphs, const Strike& strike, const FontOutput& font,
                                    const Rect& bounds, int baseline, Buffer<uint8_t>& storage) {
  const StyleEffects& effects = font.effects;
  const bool shadowed = effects.shadow != 0 && bounds.Height() >= kLeastRowsForShadow;
  const int rowBytes = BitImage::RowBytesFor(bounds.Width());
  const size_t imageBytes = rowBytes * bounds.Height();
  // Glyphs are ORed in, so nothing from an earlier use of the buffer may remain. With a shadow,
  // the second half holds the outline.
  storage.Clear();
  if (!storage.Resize(uint64_t{imageBytes} * (shadowed ? 2 : 1))) return Error::kOutOfMemory;

  const BitImage image = {storage.data(), rowBytes, bounds};
  BlitStrikeGlyphs(glyphs, strike, image, bounds);
  // The order matters: the slant applies to the thickened glyphs, the underline comes after it to
  // stay clear of the slanted ink, and the shadow comes last so that it also surrounds the line.
  if (effects.bold) SmearRight(image, effects.bold);
  if (effects.italic) ShearItalic(image, baseline, effects.italic);
  if (effects.underline && font.metrics.descent >= kLeastDescentForUnderline && font.metrics.ascent > 0) {
    // The baseline is the first row of the descent. With it at 100 and a descent of 4, the line is
    // row 101, or row 103, the lowest, for a font with two-byte characters.
    UnderlineRow(image, baseline + (font.widths->leadBytes ? font.metrics.descent - 1 : 1));
  }
  if (!shadowed) return image;

  const BitImage outline = {storage.data() + imageBytes, rowBytes, bounds};
  ShadowRun(image, outline, effects.ShadowDepth());
  return outline;
}

}  // namespace hvml::imaging
