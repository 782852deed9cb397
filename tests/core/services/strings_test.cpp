/*
 * Checks the conversions between counted and zero-terminated strings, comparisons, number text,
 * edits of bytes in a handle, and string resources. The pure text checks run without a started
 * library, while those on handles and resource files start it through Started. Odd corners such as
 * wrapped lengths, unsigned bytes and cut decimals are pinned down by literal results.
 */
#include "hvml/strings.h"

#include <array>
#include <string>
#include <utility>

#include "core/handles.h"
#include "harness/host.h"
#include "harness/resource_files.h"
#include "harness/temp_files.h"
#include "hvml/resources.h"

namespace hvml {
namespace {

using namespace std::literals;

/// A temporary length-prefixed string to pass to a call.
struct Str {
  explicit Str(std::string_view text) : string(PString::From(text)) {}
  // The pointer leads into the temporary itself, so it is good until the end of the full
  // expression and must not be kept.
  operator const PString*() const { return &string; }
  PString string;
};

TEST_CASE("strings convert in place") {
  // The length byte holds 300 modulo 256, which is 44.
  std::string text(300, 'x');
  CHECK(CToPStringInPlace(text.data())->length == 44);

  char word[] = "Arial";
  PString* counted = CToPStringInPlace(word);
  CHECK(counted->View() == "Arial");
  LowercaseAsciiText(PStringToCInPlace(counted), 5, 0);
  CHECK(word == "arial"sv);
}

TEST_CASE("a leading 'p' marks a literal only if a terminator follows") {
  // As a length, 'p' (0x70) claims 112 bytes. The zero after "Arial" falls within them, so the
  // text counts as a literal of five letters.
  char storage[300] = "pArial";
  auto* string = reinterpret_cast<PString*>(storage);
  CHECK(EqualPStringsWithCaseFlag(string, Str("ARIAL"), false, 0));
  CHECK_FALSE(EqualPStringsWithCaseFlag(string, Str("ARIAL"), true, 0));
  FixPStringLiteral(string);
  CHECK(string->View() == "Arial");

  // With no zero in the 112 bytes that follow, the 'p' is a true length and must be left alone.
  std::ranges::fill(storage, 'p');
  FixPStringLiteral(string);
  CHECK(string->length == 112);
  CHECK(EqualPStringsWithCaseFlag(string, Str(std::string(112, 'p')), true, 0));
}

TEST_CASE("comparisons") {
  // Unlike the call with a case flag, these answer 0 for equal. ASCII case is ignored, but the
  // accented pair 0xE9 and 0xC9 differs.
  CHECK(EqualPStrings(Str("ab"), Str("AB")) == 0);
  CHECK(EqualPStrings(Str("\xE9"), Str("\xC9")) == 1);
  CHECK(EqualBytesIgnoringCase(nullptr, nullptr, 2, 3) == 1);
  // The zero in the first text ends the comparison, so the bytes behind it do not count.
  CHECK(EqualBytesIgnoringCase("a\0x", "Ayz", 3, 3) == 0);
  const std::string a = std::string(255, 'x') + 'a';
  const std::string b = std::string(255, 'X') + 'b';
  CHECK(EqualBytesIgnoringCase(a.data(), b.data(), 256, 256) == 1);
  CHECK(ComparePStringText(a.data(), b.data(), 256, 256) == -1);

  CHECK(ComparePStringText("dog", "Eel", 3, 3) == -1);
  CHECK(ComparePackedLengthText("abc", "ABCDE", 0x00030005) == -1);
  CHECK(ComparePStringsExact(Str("dog"), Str("Eel"), 0) == 1);
  CHECK(ComparePStrings(Str("\xE9"), Str("z"), false, 0) == 1);
  // The underscore lies between the two cases.
  CHECK(ComparePStrings(Str("_"), Str("A"), false, 0) == -1);
  // This call folds to upper case, so the underscore (0x5F) comes after 'A' (0x41).
  // ComparePStrings folds to lower case, where it comes before 'a' (0x61).
  CHECK(ComparePStringText("_", "a", 1, 1) == 1);
}

TEST_CASE("numbers convert to and from text") {
  PString text;
  NumberToPString(INT32_MIN, &text);
  CHECK(text.View() == "-2147483648");

  for (const auto& [digits, expected] :
       {std::pair{"-42", -42}, {"+17", 17}, {"12ab", 12}, {"-", 0}, {"4294967297", 1}}) {
    int32_t number = 99;
    // Reading stops at the first character that is no digit and wraps at 32 bits, so 4294967297
    // (2^32 + 1) gives 1.
    PStringToNumber(Str(digits), &number);
    CHECK(number == expected);
  }
  for (const auto& [x, expected] :
       {std::pair{3.75, "3.7"sv}, {12, "12"}, {0.7, "0.7"}, {-0.05, "0"}, {-1.5, "-1.5"}, {-0.5, "-0.5"}}) {
    Extended80 extended;
    DoubleIntoExtended80(&x, &extended);
    // Tenths are cut, not rounded: 3.75 gives 3.7, and -0.05 gives 0 without a sign.
    ExtendedToDecimalString(&extended, 0, 0, &text);
    CHECK(text.View() == expected);
  }
}

TEST_CASE_FIXTURE(Started, "bytes are found, replaced, inserted and deleted in a handle") {
  const struct {
    int offset;
    const char* pattern;
    // Without a pattern, this many bytes are replaced at the offset: 0 inserts, and -1 or a count
    // past the end reaches to the end.
    int patternLength;
    const char* replacement;
    int replacementLength;
    // The offset just behind the replacement, such as 3 + 5 = 8 for "cat" to "mouse", or -1 for no
    // match or a bad argument. The row that only searches answers where "ten" begins, and the one
    // that cannot grow answers its own offset.
    int answer;
    std::string_view result = "concatenate";
  } cases[] = {
      {0, "cat", 3, "mouse", 5, 8, "conmouseenate"},
      {5, "ate", 3, "", 0, 8, "concaten"},
      {3, nullptr, 0, "--", 2, 5, "con--catenate"},
      {2, nullptr, 3, nullptr, 0, 2, "cotenate"},
      {3, nullptr, -1, "e", 1, 4, "cone"},
      {9, nullptr, 50, nullptr, 0, 9, "concatena"},
      {0, "ten", 3, nullptr, -1, 5},
      {9, "tea", 3, "x", 1, -1},
      {11, "e", 1, "x", 1, -1},
      {12, nullptr, 0, "x", 1, -1},
      {-1, "c", 1, "x", 1, -1},
      {0, "c", 1, "x", -1, -1},
      {4, nullptr, 1, "x", INT32_MAX, 4},
  };
  for (const auto& c : cases) {
    CAPTURE(&c - cases);
    OwnedHandle handle;
    HandleFromBytes("concatenate", handle.Out(), 11);
    CHECK(ReplaceBytesInHandle(handle.Get(), c.offset, c.pattern, c.patternLength, c.replacement,
                               c.replacementLength) == c.answer);
    CHECK(AsText(BytesOf(handle.Get())) == c.result);
  }

  const Handle own = NewHandleFromString(Str("abc"));
  // The replacement lies in the block that is being grown and shifted, so its two bytes must be
  // saved before they move or are overwritten.
  ReplaceBytesInHandle(own, 0, nullptr, 0, own.Data() + 2, 2);
  CHECK(AsText(BytesOf(own)) == "bc\3abc");
}

template <int kNumber>
int32_t AnswerOfTextUtility() {
  return Call<40, kNumber, int32_t(Word, Word, Word, Word, Word, Word)>()(1, 2, 3, 4, 5, 6);
}

TEST_CASE("the text utilities that have no work with the one script are there, and three of them answer 0") {
  // Call takes the number as a template argument, so the list has to be expanded from a pack.
  const auto answers = []<int... kNumbers>(std::integer_sequence<int, kNumbers...>) {
    return std::array{AnswerOfTextUtility<kNumbers>()...};
  }
  (std::integer_sequence<int, 3, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28>());
  for (const int32_t answer : answers) CHECK(answer != static_cast<int32_t>(Error::kUnimplemented));
  CHECK(AnswerOfTextUtility<13>() == 0);
  CHECK(AnswerOfTextUtility<23>() == 0);
  CHECK(AnswerOfTextUtility<24>() == 0);
}

TEST_CASE("strings come from resources, but never from beyond their end") {
  TempFolder folder;
  const Bytes resources = BuildResourceFile({
      {"STR "_cc, 9000, ToBytes("\2hi")},
      {"STR#"_cc, 9000, BigEndian().U16(2).Text("\3one\3two\5extra").bytes},
      {"STR#"_cc, 9001, BigEndian().U16(3).Text("\3one\7cut").bytes},
  });
  const TempFile file = folder.File("strings.dat", BuildTrailerFile({}, resources));
  Started library;
  REQUIRE(OpenResourceFileBySpec(&file.spec, kPermissionRead) != kNoResourceFile);

  CHECK(AsText(BytesOf(GetStringResource(9000))) == "\2hi");
  const auto indexed = [](int16_t list, int16_t index) {
    PString string = PString::From("stale");
    GetIndexedString(&string, list, index);
    return std::string(string.View());
  };
  CHECK(indexed(9000, 2) == "two");
  CHECK(indexed(9000, -1) == "one");
  // The list counts two strings, so the third is out of reach although its bytes are there.
  CHECK(indexed(9000, 3) == "");
  // This string claims seven bytes where three are left.
  CHECK(indexed(9001, 2) == "");
  CHECK(indexed(9002, 1) == "");
}

}  // namespace
}  // namespace hvml
