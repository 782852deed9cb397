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
  CHECK(std::set(text.begin(), text.end()).size() == 254);
}

}  // namespace hvml
