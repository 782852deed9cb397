/*
 * Draws and measures text for ports that use the standard routines. Text is cut into pieces, and
 * each is recorded in the picture, bounded roughly to find the screens it touches, and then drawn
 * on them with a font from the font provider. Measuring and drawing share the font swap and the
 * width calculation, and both leave the font and width in the imaging globals. The pen moves by
 * the scaled width and carries its fraction of a pixel from one run to the next.
 */
#include "imaging/text/standard_text.h"

#include "core/low_memory/low_memory.h"
#include "imaging/error.h"
#include "imaging/globals.h"
#include "imaging/pictures/recording.h"
#include "imaging/ports/current_port.h"
#include "imaging/scopes.h"
#include "imaging/shapes/screen_passes.h"
#include "imaging/text/glyph_drawing.h"
#include "support/fixed_point.h"

namespace hvml::imaging {
namespace {

/// A picture counts the bytes of a piece in one byte.
constexpr size_t kLongestPiece = UINT8_MAX;

// A negative count is taken as empty text, since the cast to size_t would turn it into a huge
// length.
ByteView TextOf(const void* text, int16_t count) {
  return {static_cast<const uint8_t*>(text), static_cast<size_t>(std::max<int>(count, 0))};
}

/// Four preferences for drawing glyphs, a byte each. Nothing ever turns off the last two.
uint32_t GlyphState() {
  constexpr uint8_t kPrefersOutlines = 1 << 5;
  constexpr uint8_t kPreservesGlyphs = 1 << 4;
  constexpr uint32_t kOutlinesByte = 0xFF000000;
  constexpr uint32_t kPreservedGlyphsByte = 0x00FF0000;
  constexpr uint32_t kLastTwoBytes = 0x0000FFFF;
  // With only the outlines bit set, the answer is 0xFF00FFFF.
  const uint8_t flags = gLowMemory.highlightModeFlags;
  return (flags & kPrefersOutlines ? kOutlinesByte : 0) | (flags & kPreservesGlyphs ? kPreservedGlyphsByte : 0) |
         kLastTwoBytes;
}

/// Null when there is none to draw with.
const FontOutput* SwapFont(Point numerator, Point denominator) {
  // A zero denominator is turned away here because Scaled divides by the font's denominator.
  if (!gFontProvider || denominator.h == 0 || denominator.v == 0) return nullptr;
  const FontOutput* font = gFontProvider->swapFont(*CurrentPort(), numerator, denominator);
  return font && IsUsable(*font) ? font : nullptr;
}

// Widens the stored 4.12 value to a Fixed: 0x0800, half a pixel per pixel of size, becomes 0x8000.
// Multiplying instead of shifting keeps negative extras well defined.
Fixed PortCharacterExtra() {
  const ColorDrawingPort* port = CurrentColorPort();
  return port ? port->characterExtra * (1 << kCharacterExtraShift) : 0;
}

/// Leaves the outcome in the imaging globals too.
Fixed Measure(ByteView text, const FontOutput* font) {
  OwnGlobals().fontOutput = const_cast<FontOutput*>(font);
  const Fixed width = font ? MeasureGlyphRun(text, *font->widths, ScaleExtraWidth(PortCharacterExtra(), *font)) : 0;
  return OwnGlobals().measuredWidth = width;
}

// The product is formed in 64 bits because a Fixed width times the numerator can exceed 32. A
// width of 10.0 at 3 over 2 comes to 15.0.
int64_t Scaled(Fixed width, const FontOutput& font) { return int64_t{width} * font.numerator.h / font.denominator.h; }

/// Answers the fraction of a pixel that the pen stood at.
uint16_t AdvancePen(DrawingPort& port, int64_t distance) {
  // A classic port has no field for the fraction, so those ports share one in the globals.
  uint16_t& fraction = IsColorPort(&port) ? AsColorPort(&port)->penFraction : OwnGlobals().penFraction;
  distance += fraction;
  // The shift rounds down, so the fraction kept is never negative. From a fraction of 0x8000, a
  // distance of 0x18000 sums to 0x20000: the pen moves 2 pixels, the new fraction is 0 and the
  // answer is 0x8000.
  port.penLocation = port.penLocation + PointAt(static_cast<int>(distance >> math::kFixedBits), 0);
  return std::exchange(fraction, static_cast<uint16_t>(distance));
}

Error DrawGlyphRun(ByteView text, Point numerator, Point denominator) {
  const FontOutput* const font = SwapFont(numerator, denominator);
  const Fixed width = Measure(text, font);
  if (!font) return Error::kNone;

  DrawingPort& port = *CurrentPort();
  // Copied before AdvancePen moves it, because the glyphs are laid out from where the run starts.
  const Point pen = port.penLocation;
  const uint16_t fraction = AdvancePen(port, Scaled(width, *font));
  // The pen has moved by now, so text drawn with a hidden pen still takes up its width.
  const Strike* const strike = port.penVisibility >= 0 ? gFontProvider->getStrike(*font) : nullptr;
  if (!strike) return Error::kNone;
  // Declared before the layout so that the strike is given back even when TRY returns early.
  const ScopeExit release([&] { gFontProvider->releaseStrike(strike); });

  const Fixed extra = ScaleExtraWidth(WrappingAdd(PortCharacterExtra(), OwnGlobals().textExtra), *font);
  const Buffer<PlacedGlyph> glyphs = TRY(LayoutGlyphRun(text, *font, *strike, extra, pen, fraction));
  // The whole pixels covered by the run, counting the fraction it started with. Unlike the pen's
  // movement, this is not scaled by the font's numerator and denominator.
  const int advance = static_cast<int>((int64_t{width} + fraction) >> math::kFixedBits);
  return DrawGlyphs({glyphs, *strike, *font, pen, GlyphRunBounds(glyphs, *font, pen, advance)});
}

/// Only good enough to choose the screens. Nothing without a font.
std::optional<Rect> BoundsOfPiece(ByteView text, Point numerator, Point denominator) {
  const DeviceScope lastUsed(gLowMemory.textDevice);
  const FontOutput* const font = SwapFont(numerator, denominator);
  if (!font) return std::nullopt;
  const Point pen = CurrentPort()->penLocation;
  const int width = static_cast<int>(Scaled(Measure(text, font), *font) >> math::kFixedBits);
  return RectOf(pen.v - font->metrics.ascent, pen.h, pen.v + font->metrics.descent, pen.h + width);
}

}  // namespace

// A text of 600 bytes goes out as pieces of 255, 255 and 90. Without a usable font a piece is
// still recorded, but it is not drawn and the pen stays.
void DefaultTextDrawing(int16_t count, const void* text, Point numerator, Point denominator) {
  for (ByteView rest = TextOf(text, count); !rest.empty();) {
    const ByteView piece = rest.first(std::min(rest.size(), kLongestPiece));
    rest = rest.subspan(piece.size());
    // Recording comes before drawing, while the pen is still at the start of the piece.
    RecordTextInPicture(piece, numerator, denominator, GlyphState());
    if (const std::optional<Rect> bounds = BoundsOfPiece(piece, numerator, denominator)) {
      DrawOnEachScreenDevice(*bounds, [&] { Report(DrawGlyphRun(piece, numerator, denominator)); });
    }
  }
  // Set after the last piece, and for empty text too, so that clearing this bit asks for
  // highlighting in one text call at most.
  gLowMemory.highlightModeFlags |= kHighlightOff;
}

// Without a usable font the metrics are zero, the width is 0 and the scale is left as the caller
// gave it. Otherwise the scale is replaced by what remains to be applied to the font, and the
// width answered is the one before that scaling.
int16_t DefaultTextMeasure(int16_t count, const void* text, Point* numerator, Point* denominator,
                           FontMetricsRecord* metrics) {
  const FontOutput* const font = SwapFont(*numerator, *denominator);
  *metrics = font ? font->metrics : FontMetricsRecord{};
  if (font) {
    *numerator = font->numerator;
    *denominator = font->denominator;
  }
  return static_cast<int16_t>(Measure(TextOf(text, count), font) >> math::kFixedBits);
}

}  // namespace hvml::imaging
