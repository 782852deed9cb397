/*
 * Builds the built-in colour tables by value from an id. MakeStandardTable matches the id against
 * the plain, grey, highlight, darkened and eight-colour tables and hands it to one builder. The
 * darkened and highlight tables start as the plain table of their depth and then have entries
 * replaced, so they depend on its order of entries. The seed tells tables apart: it is mostly the
 * id itself, and is left empty where the highlight colour decides the contents.
 */
#include "imaging/color/standard_tables.h"

#include <cstdlib>

namespace hvml::imaging {
namespace {

// The plain tables run from white at entry 0 to black at the last, the two entries that SeedCube
// in the inverse table places first.
constexpr RgbColor kTwoColors[] = {kWhiteRgb, kBlackRgb};
constexpr RgbColor kFourColors[] = {kWhiteRgb, {0xACAC, 0xACAC, 0xACAC}, {0x5555, 0x5555, 0x5555}, kBlackRgb};
constexpr RgbColor kSixteenColors[] = {
    {0xFFFF, 0xFFFF, 0xFFFF}, {0xFC00, 0xF37D, 0x052F}, {0xFFFF, 0x648A, 0x028C}, {0xDD6B, 0x08C2, 0x06A2},
    {0xF2D7, 0x0856, 0x84EC}, {0x46E3, 0x0000, 0xA53E}, {0x0000, 0x0000, 0xD400}, {0x0241, 0xAB54, 0xEAFF},
    {0x1F21, 0xB793, 0x1431}, {0x0000, 0x64AF, 0x11B0}, {0x5600, 0x2C9D, 0x0524}, {0x90D7, 0x7160, 0x3A34},
    {0xC000, 0xC000, 0xC000}, {0x8000, 0x8000, 0x8000}, {0x4000, 0x4000, 0x4000}, {0x0000, 0x0000, 0x0000},
};

// The tables of 16 and 256 colours each have a darkened form, whose id is one higher.
constexpr int kDarkSixteenId = 5;
constexpr int kDark256Id = 9;

/// Each value is the index of the entry that is replaced.
constexpr ColorTableEntry kDarkSixteen[] = {
    {0, {0x7FFF, 0x8000, 0x7FFF}},  {1, {0x7C00, 0x737E, 0x0000}},  {2, {0x7FFE, 0x0000, 0x0000}},
    {12, {0x3FFD, 0x4004, 0x3FFD}}, {13, {0x0000, 0x0003, 0x0000}},
};
// These indices rest on the order in which ColorCube appends. Entry 36 is one red step into the
// cube, {0xCCCC, 0xFFFF, 0xFFFF}; 225 opens the green ramp, and 245 and 249 are the greys 0xEEEE
// and 0x8888.
constexpr ColorTableEntry kDark256[] = {
    {0, {0x7FFF, 0x8000, 0x7FFF}},   {1, {0x7FFD, 0x8000, 0x4CC9}},   {36, {0x4CCB, 0x8000, 0x7FFF}},
    {225, {0x0000, 0x6EED, 0x0000}}, {245, {0x6EEE, 0x6EEE, 0x6EEE}}, {249, {0x0885, 0x088C, 0x0885}},
};

constexpr RgbColor kMiddleGray = {0x7FFF, 0x7FFF, 0x7FFF};
/// How near to the highlight colour a table of sixteen colours has to come.
constexpr int kHighlightTolerance = 0x3000;

bool IsIndexedDepth(int depth) { return depth == 1 || depth == 2 || depth == 4 || depth == 8; }

// Does not check for room: the largest table, from ColorCube, fills the array exactly. The entry's
// value field is left as initialised.
void Append(StandardColorTable& table, const RgbColor& color) { table.entries[table.count++].rgb = color; }

StandardColorTable TableOf(std::span<const RgbColor> colors, int32_t seed) {
  StandardColorTable table = {seed};
  for (const RgbColor& color : colors) Append(table, color);
  return table;
}

/// A cube of six levels, then the levels between those in red, green, blue and grey; black comes last.
StandardColorTable ColorCube() {
  constexpr uint16_t kCubeLevels[] = {0xFFFF, 0xCCCC, 0x9999, 0x6666, 0x3333, 0x0000};
  constexpr uint16_t kRampLevels[] = {0xEEEE, 0xDDDD, 0xBBBB, 0xAAAA, 0x8888, 0x7777, 0x5555, 0x4444, 0x2222, 0x1111};

  StandardColorTable table = {8};
  for (const uint16_t red : kCubeLevels) {
    for (const uint16_t green : kCubeLevels) {
      for (const uint16_t blue : kCubeLevels) {
        // Black is held back so that it can close the table. That leaves 215 cube entries, and
        // with four ramps of 10 and the final black the count is 256.
        if (red || green || blue) Append(table, {red, green, blue});
      }
    }
  }
  for (const uint16_t level : kRampLevels) Append(table, {level, 0, 0});
  for (const uint16_t level : kRampLevels) Append(table, {0, level, 0});
  for (const uint16_t level : kRampLevels) Append(table, {0, 0, level});
  for (const uint16_t level : kRampLevels) Append(table, {level, level, level});
  Append(table, kBlackRgb);
  return table;
}

StandardColorTable TableOfDepth(int depth) {
  switch (depth) {
    case 1: return TableOf(kTwoColors, depth);
    case 2: return TableOf(kFourColors, depth);
    case 4: return TableOf(kSixteenColors, depth);
    // Callers pass only 1, 2, 4 or 8, so this case stands for 8.
    default: return ColorCube();
  }
}

StandardColorTable Darkened(int id, std::span<const ColorTableEntry> changes) {
  // The id is one above the depth: 5 starts from the 16 colours and 9 from the 256.
  StandardColorTable table = TableOfDepth(id - 1);
  // Without a seed of its own the darkened table would pass for the plain one.
  table.seed = id;
  for (const ColorTableEntry& change : changes) table.entries[change.value].rgb = change.rgb;
  return table;
}

StandardColorTable GrayRamp(int depth) {
  // The two smallest ramps pass for the colour tables of their depths, which are grey too.
  StandardColorTable table = {depth <= 2 ? depth : kGrayTableBase + depth, size_t{1} << depth};
  for (uint16_t i = 0; i < table.count; ++i) {  // NOLINT(bugprone-too-small-loop-variable): 256 at most.
    // The division leaves no remainder for 2, 4, 16 or 256 entries, so the last level is exactly
    // 0. Four entries step by 0x5555: 0xFFFF, 0xAAAA, 0x5555, 0.
    const uint16_t level = 0xFFFF - i * (0xFFFF / (table.count - 1));
    table.entries[i] = {i, {level, level, level}};
  }
  return table;
}

void PullNearestTowards(StandardColorTable& table, const RgbColor& highlight) {
  RgbColor* nearest = &table.entries[0].rgb;
  for (size_t i = 1; i < table.count; ++i) {
    RgbColor& color = table.entries[i].rgb;
    // On a tie the later entry wins.
    if (ColorDistanceMax(color, highlight) <= ColorDistanceMax(*nearest, highlight)) nearest = &color;
  }
  // Each round halves the distance, so the loop ends. A component at 0 with a highlight of 0xFFFF
  // goes to 0x7FFF, 0xBFFF and 0xDFFF, then stops 0x2000 away. The sums are made in int and cannot
  // overflow.
  while (ColorDistanceMax(*nearest, highlight) > kHighlightTolerance) {
    for (const auto component : {&RgbColor::red, &RgbColor::green, &RgbColor::blue}) {
      nearest->*component = (nearest->*component + highlight.*component) / 2;
    }
  }
}

StandardColorTable WithHighlight(int depth, const RgbColor& highlight) {
  StandardColorTable table = TableOfDepth(depth);
  // The contents vary with the highlight, so the depth cannot serve as seed. This holds for depths
  // 1 and 8 too, whose colours are not changed here.
  table.seed.reset();
  // Only the two middle entries give way, which keeps white and black; a grey highlight leaves the
  // four greys as they are.
  if (depth == 2 && !IsGray(highlight)) {
    table.entries[1].rgb = kMiddleGray;
    table.entries[2].rgb = highlight;
  }
  if (depth == 4) PullNearestTowards(table, highlight);
  return table;
}

}  // namespace

std::optional<StandardColorTable> MakeStandardTable(int id, const RgbColor& highlight) {
  if (IsIndexedDepth(id)) return TableOfDepth(id);
  // An id below the base gives a negative depth, which IsIndexedDepth turns down, so the tests can
  // follow one another without range checks.
  if (IsIndexedDepth(id - kGrayTableBase)) return GrayRamp(id - kGrayTableBase);
  if (IsIndexedDepth(id - kHighlightTableBase)) return WithHighlight(id - kHighlightTableBase, highlight);
  if (id == kDarkSixteenId) return Darkened(id, kDarkSixteen);
  if (id == kDark256Id) return Darkened(id, kDark256);
  if (id == kEightColorTableId) return TableOf(kEightColors, id);
  return std::nullopt;
}

int ColorDistanceMax(const RgbColor& a, const RgbColor& b) {
  return std::max({std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue)});
}

}  // namespace hvml::imaging
