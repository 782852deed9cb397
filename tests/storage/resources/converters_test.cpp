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
  const Bytes stored = data;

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

TEST_CASE("a sound has its commands, each header once and the samples of an extended one converted") {
  const auto command = [](uint16_t number, uint32_t offset) {
    return BigEndian().U16(number).U16(0).U32(offset).bytes;
  };
  const Bytes real = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  const Bytes reversed(real.rbegin(), real.rend());
  const auto at = [](size_t start, std::initializer_list<size_t> offsets) {
    std::vector<size_t> placed;
    for (const size_t offset : offsets) placed.push_back(start + offset);
    return placed;
  };
  const auto join = [](std::vector<size_t> first, const std::vector<size_t>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
  };
  // Behind one data type and its command count, a command at 12 that names a header at 20; the data area then starts
  // at 20.
  const auto oneCommand = [&](uint8_t encoding, uint32_t channels, uint32_t frames,
                              uint16_t sampleBits) -> std::map<size_t, Bytes> {
    return {{0, {0, 1, 0, 1}},
            {10, {0, 1}},
            {12, command(0x8051, 20)},
            {24, BigEndian().U32(channels).bytes},
            {40, {encoding}},
            {42, BigEndian().U32(frames).bytes},
            {46, real},
            {68, BigEndian().U16(sampleBits).bytes}};
  };
  const std::vector<size_t> head = {0, 2, 4, 10, 12, 14}, headLongs = {6, 16};
  const std::vector<size_t> plainLongs = at(20, {0, 4, 8, 12, 16});

  const Conversion cases[] = {
      // Two commands that name one plain header, and a wave table that is not a header.
      {"snd "_cc,
       60,
       {{0, {0, 1, 0, 1}},
        {10, {0, 3}},
        {12, command(0x8051, 38)},
        {20, command(0x8050, 38)},
        {28, command(0x803C, 40)}},
       {0, 2, 4, 10, 12, 14, 20, 22, 28, 30},
       join({6, 16, 24, 32}, at(38, {0, 4, 8, 12, 16}))},
      // Two data types: the first is converted, and the count of the commands is the word behind it.
      {"snd "_cc, 20, {{0, {0, 1, 0, 2}}, {10, {0, 0}}}, {0, 2, 4, 10}, {6}},
      // Any other format has its count of commands at 2, and no header that no command names.
      {"snd "_cc,
       34,
       {{0, {0, 2, 0, 1}}, {4, command(0x8051, 12)}},
       {0, 2, 4, 6},
       join({8}, at(12, {0, 4, 8, 12, 16}))},
      {"snd "_cc, 30, {{0, {0, 2, 0, 0}}}, {0, 2}, {}},
      // Extended headers: three 16-bit frames of one channel, and one 24-bit frame of two channels in 32-bit units.
      {"snd "_cc,
       90,
       oneCommand(0xFF, 1, 3, 16),
       join(head, at(20, {48, 50, 64, 66, 68})),
       join(join(headLongs, plainLongs), at(20, {22, 36, 40, 44, 52, 56, 60})),
       {{46, reversed}}},
      {"snd "_cc,
       94,
       oneCommand(0xFF, 2, 1, 24),
       join(head, at(20, {48, 50})),
       join(join(headLongs, plainLongs), at(20, {22, 36, 40, 44, 52, 56, 60, 64, 68})),
       {{46, reversed}}},
      // Samples that would pass the end are swapped as far as whole ones reach.
      {"snd "_cc,
       89,
       oneCommand(0xFF, 1, 1000, 16),
       join(head, at(20, {48, 50, 64, 66})),
       join(join(headLongs, plainLongs), at(20, {22, 36, 40, 44, 52, 56, 60})),
       {{46, reversed}}},
      // A compressed header keeps its format as it is stored, and its samples.
      {"snd "_cc,
       90,
       oneCommand(0xFE, 1, 3, 16),
       join(head, at(20, {56, 58, 60, 62})),
       join(join(headLongs, plainLongs), at(20, {22, 36, 44, 48, 52})),
       {{46, reversed}}},
      // Commands that point into the list and past the end.
      {"snd "_cc,
       22,
       {{0, {0, 1, 0, 0, 0, 2}}, {6, command(0x8051, 8)}, {14, command(0x8051, 22)}},
       {0, 4, 6, 14},
       {10, 18}},
  };
  for (const Conversion& test : cases) Check(test);
}

}  // namespace
}  // namespace hvml::resources
