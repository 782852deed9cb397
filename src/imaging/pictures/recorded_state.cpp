// Writing those of the port's settings that differ from what the picture was last told.
#include "core/low_memory/low_memory.h"
#include "imaging/error.h"
#include "imaging/globals.h"
#include "imaging/pictures/recorded_images.h"
#include "imaging/pictures/recording.h"
#include "imaging/ports/current_port.h"
#include "imaging/ports/patterns.h"
#include "imaging/regions/regions.h"
#include "support/geometry.h"

namespace hvml::imaging {
namespace {

/// Starting a picture hides the pen once.
constexpr int kLeastRecordingVisibility = -1;

// By PatternUse.
constexpr PictureOpcode kPatternOpcodes[] = {kOpPenPattern, kOpBackPattern, kOpFillPattern};
constexpr PictureOpcode kPixelPatternOpcodes[] = {kOpPenPixelPattern, kOpBackPixelPattern, kOpFillPixelPattern};

/// Whether `value` is news that can be written now; if so it becomes `last`.
template <typename T>
bool Update(T& last, const std::type_identity_t<T>& value) {
  // While an error is pending nothing would reach the picture, so `last` stays as it is and the
  // setting still counts as news at a later call.
  if (last == value || Failed(ImagingError())) return false;
  last = value;
  return true;
}

// T is deduced from `last` alone, so the number of bytes written follows the field in the record
// state and not the argument: a text face takes one byte, a text font two.
template <typename T>
void RecordSetting(PictureOpcode opcode, T& last, std::type_identity_t<T> value) {
  if (Update(last, value)) WritePictureItem(opcode, value);
}

// The mode is converted before it is compared with the last one, so a change that
// WithoutArithmetic cancels writes nothing to a version 1 picture.
int16_t RecordableMode(const PictureRecordState& state, int16_t mode) {
  return state.version == kPictureVersion1 ? WithoutArithmetic(mode) : mode;
}

void RecordArithmeticColors(PictureRecordState& state, const ColorPortExtension& colors) {
  RecordSetting(kOpOperationColor, state.operationColor, colors.operationColor);
  if (!Update(state.highlightColor, colors.highlightColor)) return;
  // A colour equal to the one in low memory goes out as an opcode without data. `highlightColor`
  // has been updated in either case, so the next comparison is with the true colour.
  if (state.highlightColor == gLowMemory.highlightColor) return WritePictureOpcode(kOpDefaultHighlight);
  WritePictureItem(kOpHighlightColor, state.highlightColor);
}

void RecordHighlighting(const DrawingPort& port) {
  // The bit works in reverse: while it is set there is no request, and a clear bit asks for
  // highlighting.
  if (gLowMemory.highlightModeFlags & kHighlightOff) return;
  WritePictureOpcode(kOpHighlightMode);
  // The request holds for one operation, and no drawing will follow to use it up.
  if (port.penVisibility < 0) gLowMemory.highlightModeFlags |= kHighlightOff;
}

void RecordOriginAndClip(PictureRecordState& state, const DrawingPort& port) {
  // The picture gets the distance moved, not the new origin, so this must be taken before Update
  // overwrites the old one. Moving from h 5, v 5 to h 25, v 15 writes 20 and then 10.
  const Point shift = port.portRect.TopLeft() - state.origin;
  if (Update(state.origin, port.portRect.TopLeft())) WritePictureItem(kOpOrigin, shift.h, shift.v);

  // With an error pending the copy of the clip must not change, since the region would not be
  // written and later comparisons would wrongly find it known.
  if (Failed(ImagingError()) || RegionsEqual(port.clipRegion, state.clip)) return;
  CopyRegionData(port.clipRegion, state.clip);
  WritePictureOpcode(kOpClipRegion);
  WritePictureRegion(state.clip);
}

void RecordPixelPattern(PictureOpcode opcode, PixelPatternHandle last, PixelPatternHandle pattern) {
  // Checked first, because the comparison and the writing below are only meant for recordable
  // patterns.
  if (!IsRecordable(**pattern)) return SetImagingError(Error::kBadParameter);
  if (PixelPatternsEqual(**last, **pattern)) return;
  CopyPixelPatternHandle(pattern, last);
  WritePictureOpcode(opcode);
  WritePixelPatternData(**pattern);
  // A pattern that did not get through whole must not pass for the one the picture knows. This
  // type makes the copy stop counting.
  if (Failed(ImagingError())) (*last)->type = kPortOwnedPattern;
}

void RecordPatternState(PictureRecordState& state, const DrawingPort& port, PatternUse use) {
  const auto index = static_cast<size_t>(use);
  const PixelPatternHandle last = state.pixelPatterns[index];
  if (const std::optional<Pattern> bits = PatternBitsOf(port, use)) {
    // The exchange does two things: it retires the recorded pixel pattern and tells whether one
    // was in force. After black bits, a pixel pattern and black bits again, Update sees no change
    // in the bits, yet they must be written to replace the pixel pattern.
    const bool followsPixelPattern = last && std::exchange((*last)->type, kPortOwnedPattern) != kPortOwnedPattern;
    if (Update(state.patterns[index], *bits) || followsPixelPattern) WritePictureItem(kPatternOpcodes[index], *bits);
  } else if (const PixelPatternHandle pattern = PixelPatternOf(port, use)) {
    RecordPixelPattern(kPixelPatternOpcodes[index], last, pattern);
  }
}

void RecordGlyphSettings(PictureRecordState& state, uint32_t glyphState) {
  const auto [space, line] = OwnGlobals().lineJustify;
  // Kept in a variable so that both updates run. Joined by || in one condition, a change of
  // `space` would skip the update of `line` and leave an old value in the state.
  const bool spaceChanged = Update(state.lineJustify[0], space);
  if (Update(state.lineJustify[1], line) || spaceChanged) {
    // The leading word is the number of data bytes that follow it.
    WritePictureItem(kOpLineJustify, uint16_t{sizeof state.lineJustify}, space, line);
  }
  if (Update(state.glyphState, glyphState)) WritePictureItem(kOpGlyphState, uint16_t{sizeof glyphState}, glyphState);
}

}  // namespace

bool RecordColorStateInPicture() {
  const DrawingPort& port = *CurrentPort();
  PictureRecordState* const state = CurrentRecording();
  // StartPicture takes a pen visibility of 0 to -1, which still records. One more hiding makes it
  // -2, and drawing then stays out of the picture.
  if (!state || port.penVisibility < kLeastRecordingVisibility) return false;

  const ColorDrawingPort* colorPort = AsColorPort(&port);
  if (colorPort && colorPort->extension) RecordArithmeticColors(*state, **colorPort->extension);
  RecordHighlighting(port);
  // The state holds both kinds of colour, but a port only ever compares and updates the kind it
  // has.
  if (colorPort) {
    RecordSetting(kOpForeRgb, state->foreRgb, colorPort->foreRgb);
    RecordSetting(kOpBackRgb, state->backRgb, colorPort->backRgb);
  } else {
    RecordSetting(kOpForeColor, state->foreColor, port.foreColor);
    RecordSetting(kOpBackColor, state->backColor, port.backColor);
  }
  RecordOriginAndClip(*state, port);
  return true;
}

void RecordPenStateForVerb(DrawingVerb verb) {
  const DrawingPort& port = *CurrentPort();
  PictureRecordState& state = *CurrentRecording();
  if (verb == DrawingVerb::kFrame) RecordSetting(kOpPenSize, state.penSize, port.penSize);
  // This relies on the order of DrawingVerb: kPaint and what precedes it use the pen's mode.
  if (verb <= DrawingVerb::kPaint) RecordSetting(kOpPenMode, state.penMode, RecordableMode(state, port.penMode));
  if (verb != DrawingVerb::kInvert) RecordPatternState(state, port, PatternUseOf(verb));
}

void RecordTextState(Point numerator, Point denominator, uint32_t glyphState) {
  const DrawingPort& port = *CurrentPort();
  PictureRecordState& state = *CurrentRecording();
  RecordSetting(kOpTextFont, state.textFont, port.textFont);
  RecordSetting(kOpTextFace, state.textFace, port.textFace);
  RecordSetting(kOpTextMode, state.textMode, RecordableMode(state, port.textMode));
  RecordSetting(kOpTextSize, state.textSize, port.textSize);
  RecordSetting(kOpSpaceExtra, state.spaceExtra, port.spaceExtra);
  if (state.version != kPictureVersion1) RecordGlyphSettings(state, glyphState);

  const bool numeratorChanged = Update(state.textNumerator, numerator);
  if (Update(state.textDenominator, denominator) || numeratorChanged) {
    WritePictureItem(kOpTextScale, numerator, denominator);
  }
  if (const ColorDrawingPort* colorPort = AsColorPort(&port)) {
    // The state keeps no last value for this one, so it is written again with each text whose
    // fraction is not half a pixel.
    if (colorPort->penFraction != kHalfPixel) WritePictureItem(kOpPenFraction, colorPort->penFraction);
    RecordSetting(kOpCharExtra, state.characterExtra, colorPort->characterExtra);
  }
}

}  // namespace hvml::imaging
