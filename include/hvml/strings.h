// Converting and comparing strings. Only the letters A to Z have a case.
//
// A *literal* is the letter 'p' followed by zero-terminated text, standing in for a length-prefixed string.
#pragma once

#include "hvml/math.h"

namespace hvml {

// Conversions.

/// These two answer their argument. The length byte of a text of more than 255 bytes is its length modulo 256.
inline constexpr Call<23, 21, PString*(char* string)> CToPStringInPlace;
/// Moves the text down over the length byte and ends it with a zero byte.
inline constexpr Call<23, 23, char*(PString* string)> PStringToCInPlace;
/// Turns a literal into a length-prefixed string, and leaves any other string alone.
inline constexpr Call<40, 30, void(PString* string)> FixPStringLiteral;
/// Does nothing unless `script` is 0.
inline constexpr Call<40, 9, void(char* text, int16_t length, int16_t script)> LowercaseAsciiText;

/// The number in decimal, with a minus sign if it is negative.
inline constexpr Call<23, 24, void(int32_t number, PString* text)> NumberToPString;
/// Reads a sign and as many digits as follow it. The number wraps.
inline constexpr Call<23, 25, void(const PString* text, int32_t* number)> PStringToNumber;
/// The number truncated to one decimal, which is left out if it is 0.
inline constexpr Call<23, 26, Error(const Extended80* x, Word, Word, PString* text)> ExtendedToDecimalString;

// Equality.

/// Either string may be a literal. Ignores case unless `exact`.
inline constexpr Call<23, 1, bool(const PString* a, const PString* b, bool exact, Word)> EqualPStringsWithCaseFlag;
/// These two ignore case, look no further than a zero byte in either text, and answer 0 for equal and 1 for different.
inline constexpr Call<23, 27, int16_t(const PString* a, const PString* b)> EqualPStrings;
/// The same for two texts and their lengths; texts of different lengths differ.
inline constexpr Call<23, 28, int16_t(const char* a, const char* b, int16_t aLength, int16_t bLength)>
    EqualBytesIgnoringCase;

// Order: -1, 0 or 1 as `a` sorts before, with or after `b`. A zero byte ends a text.

/// Unless `exact`, compares as if in lower case.
inline constexpr Call<23, 22, int16_t(const PString* a, const PString* b, bool exact, Word)> ComparePStrings;
/// The same with case counting.
inline constexpr Call<40, 29, int16_t(const PString* a, const PString* b, Word)> ComparePStringsExact;
/// Compares as if in upper case.
inline constexpr Call<23, 29, int16_t(const char* a, const char* b, int16_t aLength, int16_t bLength)>
    ComparePStringText;
/// The same, with the length of `a` in the high half of `lengths`.
inline constexpr Call<23, 43, int16_t(const char* a, const char* b, uint32_t lengths)> ComparePackedLengthText;

// Strings in handles and resources.

/// A new handle with the length byte and the text; null when there is no room.
inline constexpr Call<40, 2, Handle(const PString* string)> NewHandleFromString;
/// The 'STR ' resource with this id, or null.
inline constexpr Call<40, 4, Handle(int16_t id)> GetStringResource;
/// One string of a 'STR#' resource, counting from 1; empty when there is no such string.
inline constexpr Call<23, 20, void(PString* string, int16_t listId, int16_t index)> GetIndexedString;

/// Finds, replaces, inserts or deletes bytes in a handle.
///
/// The target is the first occurrence of `pattern` from `offset` on or, with a null pattern, the `patternLength`
/// bytes at `offset`; a negative length reaches to the end. With a replacement the call puts it in the target's place
/// and answers the offset just past it. Without one it answers the target's offset, deleting the target only if the
/// pattern is null too and `replacementLength` is 0.
///
/// Answers -1 when there is no target. When the handle cannot take its new size, larger or smaller, it answers the
/// target's offset, is left as it was, and leaves the reason for GetMemoryError.
inline constexpr Call<40, 1,
                      int32_t(Handle handle, int32_t offset, const void* pattern, int32_t patternLength,
                              const void* replacement, int32_t replacementLength)>
    ReplaceBytesInHandle;

}  // namespace hvml
