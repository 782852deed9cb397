/*
 * Binds the text selectors to the functions that serve them, in one table of rows that leaves here
 * as a selector group. The setters write straight into the current port, while the drawing and
 * measuring rows lead to the text functions of the imaging layer. Character extra and text size
 * depend on each other, so a caller sets the size first and the extra after it.
 */
#include "core/low_memory/low_memory.h"
#include "imaging/globals.h"
#include "imaging/serve.h"
#include "imaging/text/font_families.h"
#include "imaging/text/host_text.h"
#include "imaging/text/standard_text.h"
#include "support/fixed_point.h"

namespace hvml::imaging {
namespace {

constexpr int16_t kFallbackFontSize = 12;

template <auto kField, typename Value>
void SetPortField(Value value) {
  CurrentPort()->*kField = value;
}

// The character extra is kept per pixel of text size, so one worked out for the old size would be
// wrong for the new one. It goes back to zero, and SetPortCharExtra has to be called again.
void SetPortTextSize(int16_t size) {
  CurrentPort()->textSize = size;
  if (ColorDrawingPort* port = CurrentColorPort()) port->characterExtra = 0;
}

// A size of 0 asks for a default: for font 0 the system font size, otherwise the default font
// size, and 12 when that is 0 too. The answer is thus nonzero, which SetPortCharExtra needs for
// its division.
int16_t EffectiveTextSize(const ColorDrawingPort& port) {
  if (port.textSize != 0) return port.textSize;
  if (port.textFont == 0 && gLowMemory.systemFontSize != 0) return gLowMemory.systemFontSize;
  return gLowMemory.defaultFontSize != 0 ? gLowMemory.defaultFontSize : kFallbackFontSize;
}

void SetPortCharExtra(Fixed extra) {
  ColorDrawingPort* const port = CurrentColorPort();
  if (!port) return;
  // An extra of 2.0 (0x20000) at size 12 gives about 0x2AAA per pixel of size, stored as 0x2AA
  // after the shift. A classic port has no such field and was left alone above.
  const Fixed perPixelOfSize = math::DivideFixed(extra, math::LongToFixed(EffectiveTextSize(*port)));
  port->characterExtra = static_cast<int16_t>(perPixelOfSize >> kCharacterExtraShift);
}

// The character is in the high byte: 0x4100 draws 0x41. It goes through the port's own text
// routine, at a scale of 1 to 1, so a port with custom routines sees single characters too.
void DrawCharViaRoutine(uint16_t characterWord) {
  const uint8_t character = characterWord >> 8;
  RoutineOfPort(*CurrentPort(), &DrawingRoutineTable::text)(1, &character, {1, 1}, {1, 1});
}

int16_t MeasureCharWidth(uint16_t characterWord) {
  const uint8_t character = characterWord >> 8;
  return MeasureTextWidth(&character, 0, 1);
}

// The hvml:: prefix picks the public declaration where this namespace has a function of the same
// name.
constexpr Row kRows[] = {
    ServeInPort<SetPortTextFont, SetPortField<&DrawingPort::textFont>>,
    ServeInPort<SetPortTextFace, SetPortField<&DrawingPort::textFace>>,
    ServeInPort<SetPortTextMode, SetPortField<&DrawingPort::textMode>>,
    ServeInPort<SetPortSpaceExtra, SetPortField<&DrawingPort::spaceExtra>>,
    ServeInPort<hvml::SetPortTextSize, SetPortTextSize>,
    ServeInPort<hvml::SetPortCharExtra, SetPortCharExtra>,

    ServeInPort<hvml::DrawPascalStringHost, DrawPascalStringHost>,
    ServeInPort<hvml::DrawTextRunHost, DrawTextRunHost>,
    ServeInPort<hvml::MeasureCharWidth, MeasureCharWidth>,
    ServeInPort<hvml::MeasureStringWidth, MeasureStringWidth>,
    ServeInPort<hvml::MeasureTextWidth, MeasureTextWidth>,
    ServeInPort<hvml::GetPortFontMetrics, GetPortFontMetrics>,
    Serve<hvml::GetFontNameOfNumber, GetFontNameOfNumber>,
    Answer<FontSelector38True, true>,

    ServeInPort<hvml::DrawCharViaRoutine, DrawCharViaRoutine>,
    ServeInPort<hvml::DefaultTextDrawing, DefaultTextDrawing>,
    ServeInPort<hvml::DefaultTextMeasure, DefaultTextMeasure>,
    Answer<TextStub12>,
};

}  // namespace
}  // namespace hvml::imaging

namespace hvml {

// A constexpr variable would have internal linkage; extern lets other files refer to it.
extern constexpr SelectorGroup kTextSelectors = imaging::kRows;

}  // namespace hvml
