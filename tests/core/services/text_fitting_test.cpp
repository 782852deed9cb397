/*
 * Pins down how text is cut with dots, broken into lines and divided into words, using a toy
 * Measure whose widths can be worked out by hand.
 */
#include "core/text/text_fitting.h"

#include <string>

#include "harness/test.h"

namespace hvml::core {
namespace {

/// A dot is 2 pixels wide, and every other character 10.
int Measure(std::string_view text) { return 10 * text.size() - 8 * std::ranges::count(text, '.'); }

std::string Truncated(std::string_view text, int width, TruncationMode mode) {
  std::vector<char> room(255);
  text.copy(room.data(), room.size());
  // The text is edited in place, and an empty answer stands for a text left as it was.
  return {room.data(), TruncateWithDots(Measure, width, room, text.size(), mode).value_or(text.size())};
}

TEST_CASE("truncation keeps what fits beside the dots") {
  CHECK(Truncated("abcdefgh", 80, kTruncateEnd) == "abcdefgh");
  // The dots take 6 of the 79 pixels, and the other 73 hold seven letters.
  CHECK(Truncated("abcdefgh", 79, kTruncateEnd) == "abcdefg...");
  CHECK(Truncated("abcdefgh", 3, kTruncateEnd) == "...");
  CHECK(Truncated("abcdefgh", 46, kTruncateMiddle) == "ab...gh");
  // Seven letters would fit here too, but both sides get the same number, so three each.
  CHECK(Truncated("abcdefgh", 79, kTruncateMiddle) == "abc...fgh");
  for (const TruncationMode mode : {kTruncateEnd, kTruncateMiddle}) {
    // The text is one pixel too wide. 254 letters and the dots would need 257 places, so the room
    // of 255 is what limits the result.
    CHECK(Truncated(std::string(255, 'x'), 2549, mode).size() == 255);
  }
}

TEST_CASE("lines break at carriage returns, spaces and, if allowed, inside a word") {
  using enum TextBreak;
  const struct {
    std::string_view text;
    int start, width;
    bool mayBreakWord;
    LineBreak expected;
  } cases[] = {
      {"", 0, 10, true, {kNone, 0}},
      {"the dog", 9, 10, true, {kNone, 7}},
      {"the dog", -5, 500, true, {kNone, 7}},
      {"the\rdog", 0, 500, true, {kAtWord, 4}},
      {"the dog ran", 0, 55, true, {kAtWord, 3}},
      {"the dog ran", 4, 30, true, {kAtWord, 7}},
      {"the dog", 0, 65, true, {kNone, 7}},
      {"the dog", 0, 66, true, {kAtWord, 3}},
      {"elephant", 0, 30, true, {kAtCharacter, 3}},
      {"elephant", 0, 30, false, {kAtWord, 0}},
      {"elephant", 0, -1, true, {kAtCharacter, 1}},
  };
  for (const auto& c : cases) {
    CAPTURE(&c - cases);
    // The length 99 runs past the end of each text and is cut to it. Even a width of -1 takes one
    // letter if a word may be broken.
    CHECK(FindLineBreak(Measure, c.text, c.start, 99, c.width * kFixedOne, c.mayBreakWord) == c.expected);
  }
}

TEST_CASE("a word reaches from space to space") {
  CHECK(WordAround("the dog ran", 5) == WordBounds{3, 7});
  // An offset on a space gives an empty word. Inside a word the bounds run from the space before
  // it to the space behind it.
  CHECK(WordAround("the dog ran", 3) == WordBounds{3, 3});
  CHECK(WordAround("the dog ran", 0) == WordBounds{0, 3});
  CHECK(WordAround("the dog ran", 99) == WordBounds{7, 11});
}

}  // namespace
}  // namespace hvml::core
