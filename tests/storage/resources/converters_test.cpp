#include "storage/resources/converters.h"

#include <numeric>

#include "harness/resource_files.h"

namespace hvml::resources {
namespace {

struct Conversion {
  FourCc type;
  size_t size;
  /// Bytes to put into an otherwise counting pattern.
  std::map<size_t, Bytes> given;
  std::vector<size_t> shorts;
  std::vector<size_t> longs;
  std::map<size_t, Bytes> becomes = {};
};

void Put(Bytes& bytes, const std::map<size_t, Bytes>& pieces) {
  for (const auto& [at, piece] : pieces) std::ranges::copy(piece, bytes.begin() + at);
}

void Check(const Conversion& test) {
  CAPTURE(std::string(AsText(BigEndian().U32(test.type).bytes)));
  CAPTURE(test.size);
  Bytes data(test.size);
  std::iota(data.begin(), data.end(), 0x80);
  Put(data, test.given);

  Bytes expected = data;
  for (const size_t at : test.shorts) std::reverse(&expected[at], &expected[at] + 2);
  for (const size_t at : test.longs) std::reverse(&expected[at], &expected[at] + 4);
  Put(expected, test.becomes);
  // Written back, the data is stored as it was, but for the addresses in sounds, which mean nothing.
  Bytes stored = data;
  for (const auto& [at, piece] : test.becomes) {
    if (std::ranges::count(piece, 0) == std::ssize(piece)) std::ranges::copy(piece, stored.begin() + at);
  }

  const auto convert = FindBuiltInConverter(test.type)->convert;
  convert(data, FieldSwapper::kToHost);
  CHECK(data == expected);
  convert(data, FieldSwapper::kToFile);
  CHECK(data == stored);
}

TEST_CASE("each type has exactly its fields converted, and back") {
  const Conversion cases[] = {
      {"CURS"_cc, 70, {}, {64, 66}, {}},
      {"CURS"_cc, 67, {}, {64}, {}},
      {"crsr"_cc, 96, {}, {84, 86}, {}},
      {"DLOG"_cc, 26, {{20, {0}}}, {0, 2, 4, 6, 8, 18, 22}, {14}},
      {"DLOG"_cc, 28, {{20, {3}}}, {0, 2, 4, 6, 8, 18, 24}, {14}, {{21, {0xEF, 0xF1, 0xF3}}}},  // The title is text.
      {"WIND"_cc, 24, {{18, {0}}}, {0, 2, 4, 6, 8, 20}, {14}},
      {"ALRT"_cc, 16, {}, {0, 2, 4, 6, 8, 12}, {}},
      {"CNTL"_cc, 30, {}, {0, 2, 4, 6, 8, 12, 14, 16}, {18}},
      {"MENU"_cc, 20, {}, {0, 2, 4, 6, 8}, {10}},
      {"MBAR"_cc, 8, {{0, {0, 2}}}, {0, 2, 4}, {}},
      {"styl"_cc, 26, {{0, {0, 1}}}, {0, 6, 8, 10, 14, 16, 18, 20}, {2}},
      {"pnot"_cc, 14, {}, {4, 10}, {0, 6}},
      {"vers"_cc, 10, {}, {4}, {0}},
      {"clut"_cc, 20, {{6, {0, 0}}}, {4, 6, 8, 10, 12, 14}, {0}},
      {"thng"_cc, 44, {}, {24, 30, 36, 42}, {0, 4, 8, 12, 16, 20, 26, 32, 38}},
      {"thng"_cc,
       76,
       {{54, {0, 0, 0, 1}}},
       {24, 30, 36, 42, 52, 66, 68},
       {0, 4, 8, 12, 16, 20, 26, 32, 38, 44, 48, 54, 58, 62}},
      {"thga"_cc, 68, {}, {24, 30, 36, 42}, {0, 4, 8, 12, 16, 20, 26, 32, 38, 44, 48, 52, 56, 60}},
      {"cdci"_cc, 76, {}, {32, 34, 54, 56, 60, 62, 64, 66}, {36, 40, 44, 48, 68}},
      {"ICON"_cc, 8, {}, {}, {}},
      {"cicn"_cc,
       106,
       {{6, {0, 1}}, {10, {0, 3}}, {54, {0, 2}}, {68, {0, 1}}, {94, {0, 0}}},
       {4, 6, 8, 10, 12, 14, 16, 30, 32, 34, 36, 54, 56, 58, 60, 62, 68, 70, 72, 74, 76, 92, 94, 96, 98, 100, 102},
       {18, 22, 26, 38, 88}},
      {"STR "_cc, 4, {{0, {1, 0x8E}}}, {}, {}, {{1, {0xE9}}}},
      {"TEXT"_cc, 3, {{0, {'a', 0x8E, 0x80}}}, {}, {}, {{1, {0xE9}}, {2, {0xC4}}}},
      {"STR#"_cc, 6, {{0, {0, 2, 1, 0x8E, 9, 0x80}}}, {0}, {}, {{3, {0xE9}}, {5, {0xC4}}}},
      // A text of odd length, a button, and a disabled icon.
      {"DITL"_cc,
       52,
       {{0, {0, 2}}, {14, {8, 1, 0x8E}}, {30, {4, 2}}, {46, {0xA0, 2}}},
       {0, 6, 8, 10, 12, 22, 24, 26, 28, 38, 40, 42, 44, 48},
       {},
       {{16, {0xE9}}}},
  };
  for (const Conversion& test : cases) Check(test);
}

TEST_CASE("a sound has its commands and each header converted once, and its samples left alone") {
  const Bytes none = {0, 0, 0, 0};
  const auto playing = [](uint32_t offset) { return BigEndian().U16(0x8051).U16(0).U32(offset).bytes; };
  const Bytes real = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  const Bytes reversed(real.rbegin(), real.rend());

  const Conversion cases[] = {
      // Two data types, and two commands that name one plain header.
      {"snd "_cc,
       60,
       {{0, {0, 1, 0, 2}}, {16, {0, 2}}, {18, playing(34)}, {26, playing(34)}, {54, {0}}},
       {0, 2, 4, 10, 16, 18, 26},
       {6, 12, 22, 30, 38, 42, 46, 50},
       {{34, none}}},
      // An extended header that no command names.
      {"snd "_cc,
       80,
       {{0, {0, 2, 0, 7, 0, 0}}, {26, {0xFF}}, {32, real}, {54, {0, 16}}},
       {0, 2, 54, 56},
       {10, 14, 18, 22, 28, 42, 46, 50, 58, 62, 66},
       {{6, none}, {32, reversed}}},
      // A compressed header.
      {"snd "_cc,
       84,
       {{0, {0, 1, 0, 0, 0, 1}}, {6, playing(14)}, {34, {0xFE}}, {40, real}},
       {0, 4, 6, 70, 72, 74, 76},
       {10, 18, 22, 26, 30, 36, 50, 54, 58, 62, 66},
       {{14, none}, {40, reversed}}},
      // Commands that point into the list and past the end.
      {"snd "_cc, 50, {{0, {0, 1, 0, 0, 0, 2}}, {6, playing(8)}, {14, playing(50)}}, {0, 4, 6, 14}, {10, 18}},
  };
  for (const Conversion& test : cases) Check(test);
}

}  // namespace
}  // namespace hvml::resources
