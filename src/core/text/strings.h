// The string calls that need nothing but their arguments. support/text.h compares text without the literal rule.
#pragma once

#include "hvml/strings.h"

namespace hvml::core {

/// A length byte of 'p' marks a compiled literal: a terminated text behind that byte.
inline constexpr uint8_t kLiteralMark = 'p';

/// A literal's mark is also the length 112, which is what it means when no terminator follows within `searched`
/// characters: by default, one more than the longest string holds.
std::string_view TextOfStringOrLiteral(const PString& string, size_t searched = UINT8_MAX + 1);

PString* CToPStringInPlace(char* string);
char* PStringToCInPlace(PString* string);
void FixPStringLiteral(PString* string);
void LowercaseAsciiText(char* text, int16_t length, int16_t script);

void NumberToPString(int32_t number, PString* text);
void PStringToNumber(const PString* text, int32_t* number);
Error ExtendedToDecimalString(const Extended80* x, Word, Word, PString* text);

bool EqualPStringsWithCaseFlag(const PString* a, const PString* b, bool exact, Word = 0);
int16_t EqualPStrings(const PString* a, const PString* b);
int16_t EqualBytesIgnoringCase(const char* a, const char* b, int16_t aLength, int16_t bLength);

int16_t ComparePStrings(const PString* a, const PString* b, bool exact, Word = 0);
int16_t ComparePStringsExact(const PString* a, const PString* b, Word = 0);
int16_t ComparePStringText(const char* a, const char* b, int16_t aLength, int16_t bLength);
int16_t ComparePackedLengthText(const char* a, const char* b, uint32_t lengths);

}  // namespace hvml::core
