// Drawing and measuring text in the current port's font.
//
// A font number is the position of a family among those that the host reported at start-up. A negative one says that
// the port's text is 16-bit host characters; counts stay in bytes.
#pragma once

#include "hvml/call.h"

namespace hvml {

/// The host's fonts heed only the first three.
enum TextFace : uint8_t {
  kFacePlain = 0,
  kFaceBold = 1 << 0,
  kFaceItalic = 1 << 1,
  kFaceUnderline = 1 << 2,
  kFaceOutline = 1 << 3,
  kFaceShadow = 1 << 4,
  kFaceCondense = 1 << 5,
  kFaceExtend = 1 << 6,
};

/// A transfer mode for text alone: it is drawn as disabled.
inline constexpr int16_t kModeGrayText = 49;

struct FontMetricsRecord {
  int16_t ascent;
  int16_t descent;
  int16_t widest;
  int16_t leading;

  constexpr int16_t LineHeight() const { return static_cast<int16_t>(ascent + descent + leading); }
};
static_assert(sizeof(FontMetricsRecord) == 8);

/// A character as DrawCharViaRoutine and MeasureCharWidth take it.
constexpr uint16_t CharacterWord(char character) { return static_cast<uint8_t>(character) << 8; }

// The current port's text state.

/// The font family by number; 0 is the system font.
inline constexpr Call<31, 1, void(int16_t font)> SetPortTextFont;
/// A set of style bits: bold, italic, underline and the rest.
inline constexpr Call<31, 2, void(uint8_t face)> SetPortTextFace;
/// The transfer mode in which text is drawn.
inline constexpr Call<31, 3, void(int16_t mode)> SetPortTextMode;
/// In pixels; 0 is the default. Clears a colour port's character extra.
inline constexpr Call<31, 4, void(int16_t size)> SetPortTextSize;
/// Pixels added to the width of every space, as a Fixed.
inline constexpr Call<31, 5, void(Fixed extra)> SetPortSpaceExtra;
/// Widens every character but the space. Only colour ports have this.
inline constexpr Call<31, 14, void(Fixed extra)> SetPortCharExtra;

// Text in the host's fonts. It is drawn with its baseline at the pen, which it advances, in a window or a world whose
// pixels GDI reaches, one that MakeOffscreenWorld makes or one on a host bitmap, and not in one on a buffer; only the
// bounds of the clip region limit it, and no picture records it. Every mode but kModeOr fills the text's cell with the
// back colour. A carriage return at the end is not drawn.

/// A length byte of 'p' says that zero-terminated text follows.
inline constexpr Call<31, 7, void(const PString* string)> DrawPascalStringHost;
/// Draws `count` bytes, starting `first` bytes into `text`.
inline constexpr Call<31, 8, void(const void* text, int16_t first, int16_t count)> DrawTextRunHost;

/// The width in pixels of one character, given as CharacterWord gives it.
inline constexpr Call<31, 9, int16_t(uint16_t characterWord)> MeasureCharWidth;
/// The width in pixels of a string, read as single bytes.
inline constexpr Call<31, 10, int16_t(const PString* string)> MeasureStringWidth;
/// The width in pixels of `count` bytes, starting `first` bytes into `text`.
inline constexpr Call<31, 11, int16_t(const void* text, int16_t first, int16_t count)> MeasureTextWidth;
/// Ascent, descent, widest character and leading of the port's font; all 0 when the host cannot tell.
inline constexpr Call<31, 13, void(FontMetricsRecord* metrics)> GetPortFontMetrics;

/// The platform's name for the family; empty for one that has none. No call finds a number by its name.
inline constexpr Call<23, 37, void(int16_t font, PString* name)> GetFontNameOfNumber;
/// Always true.
inline constexpr Call<23, 38, bool(Word, Word)> FontSelector38True;

// Text through the port's routines, scaled by numerator / denominator. The standard ones record it in a picture and
// draw it from bitmap strikes. The library has no strikes of its own, so they measure 0 and draw nothing.

/// Draws one character, given as CharacterWord gives it, through the port's text routine, unscaled.
inline constexpr Call<31, 6, void(uint16_t characterWord)> DrawCharViaRoutine;
/// Records the text in the port's picture, and draws it on each screen that its bounds reach.
inline constexpr Call<31, 15, void(int16_t count, const void* text, Point numerator, Point denominator)>
    DefaultTextDrawing;
/// Answers the width before the scaling that is left to do, which it stores in the two points.
inline constexpr Call<
    31, 16, int16_t(int16_t count, const void* text, Point* numerator, Point* denominator, FontMetricsRecord* metrics)>
    DefaultTextMeasure;

/// Does nothing.
inline constexpr Call<31, 12, void(Word, Word, Word)> TextStub12;

}  // namespace hvml
