/*
 * Checks the standard colour tables and the inverse tables built from them, which turn a colour
 * into an index. Tables are copied into vectors that a test may alter, then paired with an inverse
 * table in a byte block; lookups need both, because the block alone does not hold the colours.
 */
#include "harness/test.h"
#include "imaging/color/inverse_table.h"
#include "imaging/color/standard_tables.h"

namespace hvml::imaging {
namespace {

using Colors = std::vector<ColorTableEntry>;

Colors Standard(int id, RgbColor highlight = {}) {
  const StandardColorTable table = *MakeStandardTable(id, highlight);
  return {table.Entries().begin(), table.Entries().end()};
}

// Keeps the entries beside the block built from them, since a lookup must be given the same list.
// The constructor fills from the member, as `entries` has been moved from by then.
struct Inverse {
  Inverse(Colors entries, int resolution) : colors(std::move(entries)), block(InverseTableBytes(resolution)) {
    REQUIRE(FillInverseTable(*reinterpret_cast<InverseTable*>(block.data()), resolution, 1, colors) == Error::kNone);
  }
  InverseTableView View() const { return InverseTableView::Of(*reinterpret_cast<const InverseTable*>(block.data())); }
  int Find(RgbColor color) const { return View().Find(color, colors); }

  Colors colors;
  Bytes block;
};

TEST_CASE("the built-in tables have their sizes, seeds and colours") {
  // The index 36 + 12 + 3 is a place in a 6 by 6 by 6 cube falling from white by 0x3333: red one
  // step down, green two, blue three, so 0xCCCC, 0x9999, 0x6666.
  const struct {
    int id, seed;
    size_t count, index;
    RgbColor color;
  } kCases[] = {
      {1, 1, 2, 1, kBlackRgb},
      {2, 2, 4, 1, {0xACAC, 0xACAC, 0xACAC}},
      {5, 5, 16, 13, {0, 3, 0}},
      {8, 8, 256, 36 + 12 + 3, {0xCCCC, 0x9999, 0x6666}},
      {8, 8, 256, 215, {0xEEEE, 0, 0}},
      {8, 8, 256, 254, {0x1111, 0x1111, 0x1111}},
      {9, 9, 256, 225, {0, 0x6EED, 0}},
      {34, 2, 4, 1, {0xAAAA, 0xAAAA, 0xAAAA}},
      {40, 40, 256, 1, {0xFEFE, 0xFEFE, 0xFEFE}},
      {127, 127, 8, 5, {0, 0x8000, 0x11B0}},
  };
  for (const auto& expected : kCases) {
    const StandardColorTable table = *MakeStandardTable(expected.id, {});
    CHECK(table.seed == expected.seed);
    CHECK(table.count == expected.count);
    CHECK(table.entries[expected.index].rgb == expected.color);
  }
  for (const int id : {-8, 0, 3, 16, 32, 64, 128}) CHECK(!MakeStandardTable(id, {}));
}

TEST_CASE("the highlight tables make room for the highlight colour") {
  constexpr RgbColor kCyan = {0x3333, 0xFFFF, 0xFFFF};
  CHECK(Standard(66, kCyan)[2].rgb == kCyan);
  CHECK(Standard(66, kWhiteRgb) == Standard(2));

  Colors expected = Standard(4);
  expected[7].rgb = {0x1ABA, 0xD5A9, 0xF57F};
  CHECK(Standard(68, kCyan) == expected);
}

TEST_CASE("every entry is found by its own colour, hidden in a shared cell or not") {
  for (const int id : {1, 4, 8, 36, 40}) {
    for (const int resolution : {3, 4, 5}) {
      const Inverse inverse(Standard(id), resolution);
      CHECK(inverse.View().IsGray() == (id != 4 && id != 8));
      // This can hold only because no colour occurs twice within one of these tables.
      for (size_t i = 0; i < inverse.colors.size(); ++i) CHECK(inverse.Find(inverse.colors[i].rgb) == i);
    }
  }
  CHECK(Inverse(Standard(8), 3).View().tail->hiddenCount > 0);
  CHECK(InverseTableBytes(4) == 4620);
}

TEST_CASE("each cell gets the entry fewest steps away, of equals the first, the last, then the others") {
  constexpr int kBits = 5;
  const Inverse inverse(Standard(4), kBits);
  const auto steps = [](size_t a, size_t b) {
    int sum = 0;
    // Sums the differences of the three 5-bit fields: cell 1057 is (1, 1, 1), three steps from
    // cell 0.
    for (int shift = 0; shift < 3 * kBits; shift += kBits) sum += std::abs(int(a >> shift & 31) - int(b >> shift & 31));
    return sum;
  };
  int wrong = 0;
  for (size_t cell = 0; cell < InverseCellCount(kBits); ++cell) {
    const auto stepsTo = [&](int index) { return steps(cell, InverseCellOf(inverse.colors[index].rgb, kBits)); };
    // `min` keeps the first of equals, so the order of this list is the tie rule itself.
    wrong += inverse.View().cells[cell] !=
             std::ranges::min({0, 15, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, {}, stepsTo);
  }
  CHECK(wrong == 0);
}

TEST_CASE("a grey table goes by weighted level, and the darker of two equally near") {
  CHECK(Inverse(Standard(36), 4).Find({0xFFFF, 0, 0}) == 10);

  const auto gray = [](uint16_t level) { return RgbColor(level << 8, level << 8, level << 8); };
  const Inverse sparse({{0, gray(200)}, {0, gray(100)}}, 4);
  // 150 is 50 from both levels, so the darker wins; 151 is 49 from 200 and 51 from 100. Both share
  // their top four bits, so cells of that resolution could not tell them apart.
  CHECK(sparse.Find(gray(150)) == 1);
  CHECK(sparse.Find(gray(151)) == 0);
  CHECK(sparse.Find(kBlackRgb) == 1);
}

TEST_CASE("reserved entries, and those past the 256th, are never chosen") {
  Colors colors = Standard(8);
  colors[35].value = kColorIsReserved;
  colors.resize(300, colors[0]);
  // 291 is 256 + 35, so an index cut to a byte would also come out as 35.
  colors[291] = {0, colors[35].rgb};
  CHECK(Inverse(colors, 4).Find(colors[35].rgb) != 35);
}

}  // namespace
}  // namespace hvml::imaging
