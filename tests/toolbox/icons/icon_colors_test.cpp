/*
 * Checks how Recolor blends a label's colour into a colour table, with fixed results for no label,
 * a label on the whole table, on listed entries and on one entry.
 */
#include "toolbox/icons/icon_colors.h"
#include "harness/test.h"

namespace hvml::icons {
namespace {

constexpr RgbColor kLabel = {0x8000, 0x4000, 0xFFFF};
constexpr RgbColor kWhite = {0xFFFF, 0xFFFF, 0xFFFF}, kYellow = {0xFFFF, 0xFFFF, 0}, kTeal = {0x3333, 0x9999, 0xCCCC};

TEST_CASE("a label's colour is blended into an icon's table, and no label leaves it as it is") {
  const uint8_t onlyYellow[] = {1};
  const struct {
    const char* name;
    Recoloring recoloring;
    // White averaged with the label gives (0xFFFF + 0x8000) / 2 = 0xBFFF, and yellow's product is
    // 0xFFFF x 0x8000 / 65536 = 0x7FFF. Entries outside a list keep their colour but get the value
    // 4. In the lightened case c is the label's component.
    std::vector<ColorTableEntry> expected;
  } kCases[] = {
      {"no label", {}, {{0, kWhite}, {0, kYellow}, {0, kTeal}}},
      // The first entry is the average, the others the product.
      {"every entry",
       {.label = kLabel},
       {{0, {0xBFFF, 0x9FFF, 0xFFFF}}, {0, {0x7FFF, 0x3FFF, 0}}, {0, {0x1999, 0x2666, 0xCCCB}}}},
      {"a listed entry",
       {.label = kLabel, .changeable = ByteView(onlyYellow)},
       {{4, kWhite}, {0, {0x7FFF, 0x3FFF, 0}}, {4, kTeal}}},
      // Lightened: v = L + L / 4 + 24576 with L = 13823, and each component c x v / 65535 + (65535 - v).
      {"one entry of a small table",
       {.label = kLabel, .labelEntry = 2},
       {{0, kWhite}, {0, kYellow}, {0, {0xAE40, 0x8560, 0xFFFF}}}},
  };
  for (const auto& test : kCases) {
    CAPTURE(test.name);
    // Recolor changes the table in place, so each case needs a fresh one.
    std::vector<ColorTableEntry> entries = {{0, kWhite}, {0, kYellow}, {0, kTeal}};
    Recolor(entries, test.recoloring);
    CHECK(entries == test.expected);
  }
}

}  // namespace
}  // namespace hvml::icons
