/*
 * Runs all 256 character codes through the conversions, which work in place. After the first one,
 * the index is the platform's code and the value is the host's.
 */
#include "support/roman_text.h"

#include <numeric>
#include <set>

#include "harness/test.h"

namespace hvml {

TEST_CASE("only the curly double quotes are lost in conversion to the host's characters") {
  Bytes text(256);
  std::iota(text.begin(), text.end(), 0);
  ConvertPlatformTextToAnsi(text);
  CHECK(Bytes{text['A'], text[0x80], text[0xA5], text[0xD2], text[0xFF]} == Bytes{'A', 0xC4, 0x95, '"', 0xB9});
  // Both curly quotes join the straight one, so 256 codes leave 254 different values.
  CHECK(std::set(text.begin(), text.end()).size() == 254);
}

TEST_CASE("every character that the host is given goes back as it was") {
  Bytes platform(256);
  std::iota(platform.begin(), platform.end(), 0);
  Bytes text = platform;
  ConvertPlatformTextToAnsi(text);
  ConvertAnsiTextToPlatform(text);
  for (int c = 0; c < 256; ++c) {
    CAPTURE(c);
    CHECK(text[c] == (c == 0xD2 || c == 0xD3 ? '"' : c));
  }

  // The host's own curly quotes do have platform codes.
  Bytes quotes = {0x93, 0x94, '"'};
  ConvertAnsiTextToPlatform(quotes);
  CHECK(quotes == Bytes{0xD2, 0xD3, '"'});
}

}  // namespace hvml
