// Fitting text to a width, measured in the current port's font; and what there is to know of the one script.
#pragma once

#include "hvml/call.h"

namespace hvml {

enum TruncationMode : int16_t { kTruncateEnd = 0, kTruncateMiddle = 0x4000 };

/// Shortens text that is wider than `width` and marks the cut with "...", which can make it up to two bytes longer
/// than it was. Answers 1 if it cut and 0 if the text fitted.
inline constexpr Call<40, 7, int16_t(int16_t width, char* text, int16_t* length, int16_t mode)> TruncateTextWithDots;
/// The same for a length-prefixed string, whose buffer must hold the longer length.
inline constexpr Call<40, 6, int16_t(int16_t width, PString* string, int16_t mode)> TruncatePStringWithDots;

enum class TextBreak : int8_t {
  kAtWord = 0,       ///< At a space, or just after a carriage return.
  kAtCharacter = 1,  ///< Inside a word that has the line to itself.
  kNone = 2,         ///< The whole range fits.
};

/// Finds where the text from `start` to `end` must break to fit `*width`. On entry `*offset` is non-zero if a word
/// may be broken, as for the first run of a line; on return it is the place of the break, and `*width` what is left of
/// the width after the text from `start` to the break, so that the next run of a styled line can go on from there.
inline constexpr Call<40, 5,
                      TextBreak(const char* text, int32_t length, int32_t start, int32_t end, int32_t flags,
                                Fixed* width, int32_t* offset)>
    FindTextBreak;

struct WordBounds {
  int16_t start;
  int16_t end;

  friend constexpr bool operator==(WordBounds, WordBounds) = default;
};

/// The offsets of the nearest spaces before and after `offset`, or of the text's ends. On a space, both are `offset`.
inline constexpr Call<40, 8,
                      void(const char* text, int16_t length, int16_t offset, Word, Word, WordBounds* bounds, Word)>
    FindWordBounds;

// All text is in script 0, which has one byte to a character and runs from left to right.

/// A fixed answer for each known selector of the system's script settings, 0 for any other.
inline constexpr Call<34, 8, int32_t(int16_t selector)> GetSystemScriptValue;
/// The same for a script's settings, which are those of script 0 whatever `script` is.
inline constexpr Call<34, 10, int32_t(int16_t script, int16_t selector)> GetScriptValue;

}  // namespace hvml
