#include <random>

#include "harness/test.h"
#include "toolbox/text_editing/model_text.h"

namespace hvml::text_editing {
namespace {

TEST_CASE("lines break at spaces, after line ends, and inside a word that is too wide") {
  const struct {
    const char* text;
    int width;
    std::vector<int16_t> starts;
  } kCases[] = {
      {"", 8, {0}},
      {"one two three", 9, {0, 7, 13}},
      {"one\r\rtwo\r", 9, {0, 4, 5, 9}},
      {"a abcdefghijk", 5, {0, 1, 6, 11, 13}},
      {"abcde\rf", 5, {0, 6, 7}},
      {"abc", -4, {0, 1, 2, 3}},
  };
  for (const auto& test : kCases) {
    CAPTURE(test.text);
    ModelText text(test.width);
    text.Replace({0, 0}, test.text);
    CHECK(text.Starts() == test.starts);
  }
}

TEST_CASE("a run is measured in its own style, in the width that those before it leave") {
  ModelText text(14);
  text.Replace({0, 0}, "ab cd ef gh");
  text.Replace({3, 5}, "CD", 2);
  CHECK(text.Starts() == std::vector<int16_t>{0, 5, 11});
  CHECK(HeightOf(text.View(), {0, 5}).height == 30);
  CHECK(HeightOf(text.View(), {5, 11}).height == 10);
  CHECK(PlaceAtDistance(text.View(), {0, 5}, 5) == TextPlace{3, true});
  CHECK(PlaceAtDistance(text.View(), {0, 5}, 7) == TextPlace{4, false});
  CHECK(WordAt(text.View(), {8, false}) == TextRange{6, 8});
}

TEST_CASE("after any change the runs and the lines are as if made afresh") {
  std::mt19937 random(1);
  for (const int width : {1, 7, 25}) {
    ModelText text(width);
    for (int change = 0; change < 2000; ++change) {
      const int start = random() % (text.View().Length() + 1);
      const int end = std::min<int>(start + random() % 9, text.View().Length());
      std::string bytes(random() % 8, 0);
      for (char& byte : bytes) byte = "aaaaaaaaaaaa   \r"[random() % 16];
      text.Replace({start, end}, bytes, random() % ModelText::kStyleCount);
      REQUIRE(text.RunsAreRight());
      REQUIRE(text.LinesAreAsIfBrokenAfresh());
    }
  }
}

TEST_CASE("typing into the longest text measures only the lines near the change") {
  std::string words;
  while (words.size() < kMaxEditTextLength) words += "several words ";
  ModelText text(60);
  text.Replace({0, 0}, words.substr(0, kMaxEditTextLength - 1));
  ModelText::bytesMeasured = 0;
  text.Replace({15'000, 15'000}, "x");
  CHECK(ModelText::bytesMeasured < 3000);
  CHECK(text.RunsAreRight());
  CHECK(text.LinesAreAsIfBrokenAfresh());
}

TEST_CASE("only the whole, ascending entries of a style scrap that lie inside the text are used") {
  struct {
    int16_t count = 100;
    EditScrapEntry entries[6] = {{2, {12, 9, {3, kFaceBold, 0, 10, {1, 2, 3}}}}, {2}, {0xFFFFFFFF}, {9}, {5}, {7}};
  } scrap;
  const ByteView truncated(reinterpret_cast<const uint8_t*>(&scrap), sizeof scrap - 1);
  const Buffer<EditScrapEntry> entries = *ReadStyleScrap(truncated, 9);
  REQUIRE(entries.size() == 2);
  CHECK(entries[0].style == scrap.entries[0].style);
  CHECK(entries[1].start == 5);
}

}  // namespace
}  // namespace hvml::text_editing
