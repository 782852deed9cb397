/*
 * Converts, parses, formats and compares strings that begin with a length byte, using nothing but
 * the arguments. A length byte equal to the literal mark may instead stand for a terminated text;
 * TextOfStringOrLiteral settles which, and functions that do not call it take the byte as a plain
 * length. Comparisons may also end at a terminator inside the counted length. Results differ in
 * sense: some functions answer true for equal strings, others 0.
 */
#include "core/text/strings.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "support/fixed_point.h"
#include "support/text.h"

namespace hvml::core {
namespace {

constexpr char SameCase(char c) { return c; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string_view TextOfStringOrLiteral(const PString& string, size_t searched) {
  if (string.length != kLiteralMark) return string.View();
  // Counted from the start of the record, since the search may go one character past the longest
  // string.
  const char* text = reinterpret_cast<const char*>(&string) + offsetof(PString, text);
  // The mark followed by "Save" and a terminator gives a view of length 4.
  for (size_t length = 0; length < searched; ++length) {
    if (text[length] == '\0') return {text, length};
  }
  return string.View();
}

// Needs no extra room: the length byte takes up the space of the terminator. The ranges overlap,
// hence memmove.
PString* CToPStringInPlace(char* string) {
  const size_t length = std::strlen(string);
  std::memmove(string + 1, string, length);
  string[0] = static_cast<char>(length);
  return reinterpret_cast<PString*>(string);
}

char* PStringToCInPlace(PString* string) {
  // Read first, because the move overwrites the length byte.
  const size_t length = string->length;
  char* text = reinterpret_cast<char*>(string);
  std::memmove(text, text + 1, length);
  text[length] = '\0';
  return text;
}

// Without a terminator in reach, the length stays 112.
void FixPStringLiteral(PString* string) {
  if (string && string->length == kLiteralMark)
    string->length = static_cast<uint8_t>(TextOfStringOrLiteral(*string).size());
}

// Scripts other than 0 are left untouched.
void LowercaseAsciiText(char* text, int16_t length, int16_t script) {
  if (script == 0 && length > 0) std::transform(text, text + length, text, LowerCase);
}

void NumberToPString(int32_t number, PString* text) {
  // Room for the longest number, with its sign and terminator.
  char digits[sizeof "-2147483648"];
  std::snprintf(digits, sizeof digits, "%d", number);
  text->Assign(digits);
}

// Stops at the first character that is not a digit: "-12a" gives -12, and an empty string 0.
// Unsigned arithmetic makes large numbers wrap, so "4294967297" gives 1.
void PStringToNumber(const PString* text, int32_t* number) {
  if (!number) return;
  std::string_view digits = text->View();
  const bool negative = digits.starts_with('-');
  if (negative || digits.starts_with('+')) digits.remove_prefix(1);

  uint32_t magnitude = 0;
  for (size_t i = 0; i < digits.size() && IsDigit(digits[i]); ++i) magnitude = magnitude * 10 + (digits[i] - '0');
  *number = static_cast<int32_t>(negative ? 0 - magnitude : magnitude);
}

Error ExtendedToDecimalString(const Extended80* x, Word, Word, PString* text) {
  const double value = math::DecodeExtended80(*x);
  // Limits the value to the int32_t range: -3000000000 becomes -2147483648, whose magnitude fits
  // in uint32_t but not in int32_t.
  const double magnitude = std::min(std::fabs(value), value < 0 ? -double{INT32_MIN} : double{INT32_MAX});
  const auto whole = static_cast<uint32_t>(magnitude);
  // Volatile, to round the product to a double before it is truncated.
  const volatile double exactTenths = (magnitude - whole) * 10;
  // Cuts instead of rounding: 2.79 gives "2.7".
  const int tenths = static_cast<int>(exactTenths);

  // No sign on a value that prints as zero: -0.04 gives "0".
  const char* sign = value < 0 && (whole != 0 || tenths != 0) ? "-" : "";
  char digits[32];
  const int length = std::snprintf(digits, sizeof digits, "%s%u.%d", sign, whole, tenths);
  // Leaves out a zero fraction: 3.0 gives "3".
  text->Assign(std::string_view(digits, tenths != 0 ? length : length - std::strlen(".0")));
  return Error::kNone;
}

bool EqualPStringsWithCaseFlag(const PString* a, const PString* b, bool exact, Word) {
  const std::string_view aText = TextOfStringOrLiteral(*a);
  const std::string_view bText = TextOfStringOrLiteral(*b);
  // Full lengths must match, although the comparison below ends at a terminator.
  if (aText.size() != bText.size()) return false;
  return CompareBytesShorterFirst(UpToTerminator(aText), UpToTerminator(bText), exact ? SameCase : UpperCase) == 0;
}

// Answers 0 for equal and 1 for different, and takes the mark as a plain length.
int16_t EqualPStrings(const PString* a, const PString* b) {
  return EqualBytesIgnoringCase(a->text, b->text, a->length, b->length);
}

int16_t EqualBytesIgnoringCase(const char* a, const char* b, int16_t aLength, int16_t bLength) {
  if (aLength != bLength) return 1;
  for (int i = 0; i < aLength && a[i] != '\0' && b[i] != '\0'; ++i) {
    if (UpperCase(a[i]) != UpperCase(b[i])) return 1;
  }
  return 0;
}

// Folds to lower case, unlike the equality functions, which fold to upper case.
int16_t ComparePStrings(const PString* a, const PString* b, bool exact, Word) {
  return CompareBytesShorterFirst(UpToTerminator(a->View()), UpToTerminator(b->View()), exact ? SameCase : LowerCase);
}

int16_t ComparePStringsExact(const PString* a, const PString* b, Word) { return ComparePStrings(a, b, true); }

int16_t ComparePStringText(const char* a, const char* b, int16_t aLength, int16_t bLength) {
  for (int i = 0; i < std::min(aLength, bLength); ++i) {
    // Unsigned, so that characters above 127 sort after ASCII. Folding to upper case puts '_'
    // after the letters.
    const uint8_t inA = UpperCase(a[i]);
    const uint8_t inB = UpperCase(b[i]);
    if (inA != inB) return inA < inB ? -1 : 1;
    // Both texts end here, so their lengths no longer count.
    if (inA == '\0') return 0;
  }
  // When one text begins the other, the shorter comes first: "ab" against "abc" gives -1.
  return (aLength > bLength) - (aLength < bLength);
}

// The upper half holds the length of a: 0x00030005 means 3 for a and 5 for b.
int16_t ComparePackedLengthText(const char* a, const char* b, uint32_t lengths) {
  return ComparePStringText(a, b, static_cast<int16_t>(lengths >> 16), static_cast<int16_t>(lengths));
}

}  // namespace hvml::core
