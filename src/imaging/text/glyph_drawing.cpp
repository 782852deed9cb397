/*
 * Draws a laid-out run into the current port. DrawGlyphs drops runs that cannot show, then
 * DrawInMode tries to OR the glyphs directly into a one-bit port and otherwise renders them into a
 * temporary image that a pixel transfer scales and combines with the port. Gray text takes the
 * same path, either in a colour between foreground and background or in the plain colour with a
 * pattern cleared out of it afterwards.
 */
#include "imaging/text/glyph_drawing.h"

#include "hvml/palettes.h"
#include "imaging/color/port_colors.h"
#include "imaging/devices/devices.h"
#include "imaging/globals.h"
#include "imaging/ports/current_port.h"
#include "imaging/ports/pen.h"
#include "imaging/ports/pixel_maps.h"
#include "imaging/shapes/standard_shapes.h"
#include "imaging/transfer/transfer_request.h"
#include "support/rect_mapping.h"

namespace hvml::imaging {
namespace {

bool IsScaled(const FontOutput& font) { return font.numerator != font.denominator; }
// A region without data beyond its fixed record is exactly its bounding rectangle.
bool IsRectangle(RegionHandle region) { return (*region)->size == sizeof(RegionRecord); }

// Both frames have their corner at the pen, so the pen stays put while the rest stretches around
// it. With the pen at 100 and a scale of 2 to 1, a run from 98 to 130 comes out from 96 to 160.
Rect ScaledBounds(const GlyphRun& run) {
  const auto frame = [&](Point size) { return Offset(RectOfSize(size.h, size.v), run.pen.h, run.pen.v); };
  return MappedRect(run.bounds, frame(run.font.denominator), frame(run.font.numerator));
}

/// The port's pixels, if they are one bit deep, in memory, and drawn on in black.
std::optional<BitImage> BlackOnWhiteImageOf(const DrawingPort& port) {
  const BitMapRecord& bits = *ResolvePortBits(&port.bits);
  const PixelMapRecord* const map = AsPixelMap(&port.bits);
  // The colour fields are compared with the pixel value 1 in a pixel map, and with the kBlackColor
  // constant in a plain bitmap.
  const uint32_t black = map ? 1u : kBlackColor;
  if (PortIsOnScreen(port) || (map && map->pixelSize != 1)) return std::nullopt;
  uint8_t* const base = map ? PixelAddressOf(*map) : bits.baseAddress;
  if (!base || port.foreColor != black || port.backColor == black) return std::nullopt;
  return BitImage{base, bits.rowBytes & kRowBytesMask, bits.bounds};
}

/// The commonest text needs no image of its own. False when the run is not of that kind.
bool OrStraightIntoPort(const GlyphRun& run, const DrawingPort& port, int mode) {
  if (mode != kModeOr || IsScaled(run.font) || run.font.effects.Any()) return false;
  // BlitStrikeGlyphs clips to one rectangle, which is exact only if both regions are rectangles.
  // All the tests come before the first pixel is drawn, so after a false result the caller can
  // still draw the run another way.
  if (!IsRectangle(port.clipRegion) || !IsRectangle(port.visibleRegion)) return false;
  const std::optional<BitImage> image = BlackOnWhiteImageOf(port);
  if (!image) return false;
  BlitStrikeGlyphs(run.glyphs, run.strike, *image,
                   Intersection((*port.clipRegion)->bounds, (*port.visibleRegion)->bounds));
  return true;
}

Error TransferIntoPort(const GlyphRun& run, const DrawingPort& port, int mode) {
  // Owns the pixels that `image` and `source` point to, so it has to outlive the transfer.
  Buffer<uint8_t> storage;
  const BitImage image = TRY(RenderStyledGlyphs(run.glyphs, run.strike, run.font, run.bounds, run.pen.v, storage));
  const BitMapRecord source = {image.base, static_cast<uint16_t>(image.rowBytes), image.bounds};
  const Rect to = ScaledBounds(run);
  PixelTransferRequest request =
      TRY(NormalizeTransferRequest(&source, nullptr, &port.bits, &image.bounds, nullptr, &to, mode, nullptr));
  request.destinationIsPort = true;
  RunPixelTransfer(request, GetCurrentDisplayDevice());
  return Error::kNone;
}

Error DrawInMode(const GlyphRun& run, const DrawingPort& port, int mode) {
  return OrStraightIntoPort(run, port, mode) ? Error::kNone : TransferIntoPort(run, port, mode);
}

void ClearEveryOtherPixel(DrawingPort& port, const Rect& rect) {
  // A picture has the text already.
  const ScopedValue unrecorded(port.recordedPicture, nullptr);
  PenSettingsRecord pen;
  SavePenSettings(&pen);
  SetPenPattern(&OwnGlobals().gray);
  SetPenMode(kModePatternBic);
  DefaultRectDrawing(DrawingVerb::kPaint, &rect);
  RestorePenSettings(&pen);
}

Error DrawGray(const GlyphRun& run, DrawingPort& port) {
  RgbColor fore;
  RgbColor back;
  GetForeRgb(&fore);
  GetBackRgb(&back);
  if (RgbColor gray = fore; IsColorPort(&port) && hvml::FindDeviceMidColor(GetCurrentDisplayDevice(), &back, &gray)) {
    SetForeRgb(&gray);
    // Puts the foreground back after the drawing, also when that fails.
    const ScopeExit restore([&] { SetForeRgb(&fore); });
    return DrawInMode(run, port, kModeOr);
  }
  TRY(DrawInMode(run, port, kModeOr));
  ClearEveryOtherPixel(port, ScaledBounds(run));
  return Error::kNone;
}

}  // namespace

Error DrawGlyphs(const GlyphRun& run) {
  DrawingPort& port = *CurrentPort();
  const Rect open = Intersection((*port.clipRegion)->bounds, (*port.visibleRegion)->bounds);
  if (run.bounds.IsEmpty() || !Overlap(ScaledBounds(run), open)) return Error::kNone;
  // Comes before the check of the mode, since DrawGray replaces this mode with kModeOr. Below, a
  // pattern mode is reduced to the mode without its flag, and an invalid mode draws nothing yet
  // reports no error.
  if (port.textMode == kModeGrayText) return DrawGray(run, port);
  const int mode = port.textMode & ~kModePatternFlag;
  return IsValidTransferMode(mode) ? DrawInMode(run, port, mode) : Error::kNone;
}

}  // namespace hvml::imaging
