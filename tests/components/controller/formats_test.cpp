/*
 * Checks the readers of link texts, chapter samples and colour samples on small byte arrays,
 * including input that is cut short or claims more than it holds.
 */
#include "components/controller/formats.h"

#include "harness/test.h"

namespace hvml::controller {
namespace {

TEST_CASE("the URL of a link") {
  CHECK(UrlOfLink("A<x.html>T<main>") == "x.html");
  CHECK(UrlOfLink("plain text") == "plain text");
  CHECK(!UrlOfLink("<unclosed"));
}

TEST_CASE("a chapter's name is no longer than its sample, nor than 255") {
  // The first two bytes are the length, high byte first: 256 + 44 = 300, though only two letters
  // follow.
  std::vector<uint8_t> sample = {1, 44, 'a', 'b'};
  CHECK(NameInChapterSample(sample) == "ab");
  CHECK(NameInChapterSample(ByteView(sample).first(1)).empty());
  sample.resize(400);
  CHECK(NameInChapterSample(sample).size() == 255);
}

TEST_CASE("a colour sample is read in either byte order, and only if it is whole") {
  std::vector<uint8_t> stored = {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0x12, 0x34};
  CHECK(!ConvertColorSample(stored));
  stored.resize(24);
  // The first pass swaps the bytes, and the second finds them swapped and must leave them alone.
  for (int pass = 0; pass < 2; ++pass) {
    CHECK(ConvertColorSample(stored));
    CHECK(stored[6] == 1);
    CHECK(stored[10] == 0x34);
  }
  // Now the count reads 257 in either order, far more than 24 bytes can hold.
  stored[7] = 1;
  CHECK(!ConvertColorSample(stored));
}

}  // namespace
}  // namespace hvml::controller
