#include <algorithm>

#include "harness/worlds.h"
#include "hvml/color.h"
#include "hvml/image_compression.h"
#include "support/byte_order.h"

namespace hvml {
namespace {

using enum PixelFormat;

constexpr RgbColor kRed = {0xFFFF, 0, 0};
constexpr RgbColor kMidGray = {0x8000, 0x8000, 0x8000};

ColorIndexTableHandle Build(ColorTableHandle source, const TestWorld& destination, uint16_t* outcome = nullptr) {
  ColorIndexTableHandle table = nullptr;
  REQUIRE(BuildColorIndexTable(source, destination.Device(), &table, 0, outcome) == Error::kNone);
  return table;
}

constexpr RgbColor RgbColorOf(int red, int green, int blue) {
  const auto wide = [](int channel) { return static_cast<uint16_t>(channel * 0x101); };
  return {wide(red), wide(green), wide(blue)};
}

/// The colour that a direct colour's key stands for: five bits of red and green, widened, and four of blue.
constexpr RgbColor DirectColorOf(int key) {
  const auto widened = [](int fiveBits) { return fiveBits << 3 | fiveBits >> 2; };
  return RgbColorOf(widened(key >> 9), widened(key >> 4 & 0x1F), (key & 0xF) * 0x11);
}

bool IsPurgeable(Handle handle) { return GetHandleState(handle) & kHandlePurgeable; }

TEST_CASE_FIXTURE(Started, "indexed colours become the destination's pixels, or patterns of them") {
  const ColorTableHandle source = MakeColorTable({kWhiteRgb, kBlackRgb, kRed, kMidGray});
  const auto entriesOn = [&](PixelFormat format, size_t count, ColorTableHandle colors = nullptr) {
    const uint32_t* entries = (*Build(source, TestWorld(format, RectOfSize(1, 1), colors)))->Entries();
    return std::vector(entries, entries + count);
  };
  using Entries = std::vector<uint32_t>;
  CHECK(entriesOn(kArgb, 5) == Entries{0xFFFFFF, 0, 0xFF0000, 0x808080, 0});
  CHECK(entriesOn(kB555, 3) == Entries{0x7FFF7FFF, 0, 0x7C007C00});
  CHECK(entriesOn(kIndexed8, 3) == Entries{0, 0xFFFFFFFF, 0x23232323});
  CHECK(entriesOn(kIndexed1, 4) == Entries{0, 0xFFFFFFFF, 0x55FF55FF, 0x55AA55AA});

  // Each place adds its own offset to a colour, which then falls into a cell of sixteen levels; but a colour that the
  // device shows exactly stays as it is.
  const Entries grays = entriesOn(kIndexed4, 8, GetColorTableById(36));
  CHECK(grays == Entries{0, 0, 0xFFFFFFFF, 0xFFFFFFFF, 0xBBBBABAB, 0xBBBBABAB, 0x97977878, 0x97977878});
  CHECK(entriesOn(kIndexed4, 4) == Entries{0, 0, 0xFFFFFFFF, 0xFFFFFFFF});
}

TEST_CASE_FIXTURE(Started, "256 greys are dithered evenly onto 16") {
  const TestWorld world(kIndexed4, RectOfSize(1, 1), GetColorTableById(36));
  const uint32_t* entries = (*Build(GetColorTableById(40), world))->Entries();
  for (int gray = 0; gray < 256; ++gray) {
    int sum = 0;
    for (int pixel = 0; pixel < 16; ++pixel) sum += entries[2 * gray + pixel / 8] >> pixel % 8 * 4 & 0xF;
    CHECK(std::abs(sum - gray * 16 / 17) <= 1);
  }
}

TEST_CASE_FIXTURE(Started, "direct colours become cells that average to them, and need no table on a direct device") {
  CHECK(Build(nullptr, TestWorld(kArgb, 1, 1)) == nullptr);

  TestWorld world(kIndexed8, 1, 1);
  ColorIndexCacheEntry* entry = nullptr;
  REQUIRE(MakeColorIndexTable(world.Device(), &entry) == Error::kNone);
  CHECK(HandleLogicalSize(entry->table) == 65552);
  const uint32_t* cells = (*entry->table)->Entries();
  CHECK(cells[31 << 9] == 0x23232323);

  const auto colors = (*world.Map().colorTable)->Entries();
  for (int red = 0; red < 32; ++red) {
    const uint32_t cell = cells[red << 9 | 25 << 4 | 3];
    int sum = 0;
    for (const int shift : {0, 8, 16, 24}) sum += colors[cell >> shift & 0xFF].rgb.red >> 8;
    CHECK(std::abs(sum / 4 - red * 255 / 31) <= 8);
  }

  // Undithered drawing takes a cell's low byte, which must be the nearest colour itself and not a dither partner.
  world.MakeCurrent();
  int partners = 0;
  for (int key = 0; key < 16384; key += 7) {
    const RgbColor rgb = DirectColorOf(key);
    partners += (cells[key] & 0xFF) != RgbToColorIndex(&rgb);
  }
  CHECK(partners == 0);
  CHECK(DisposeColorIndexTable(entry) == Error::kNone);
  CHECK(entry->useCount == 0);
}

/// A plain model of a direct colour's cell on an 8-bit device: four places of error diffusion, each looked up in the
/// device's inverse table, stored with the most significant place first by the rule of which places are equal. A
/// colour whose key takes in one of the device's own is that colour alone.
uint32_t ModelCell(int key, const ColorLookupTable& colors, const InverseTable& inverse) {
  const RgbColor rgb = DirectColorOf(key);
  const uint32_t nearest = RgbToColorIndex(&rgb);
  const auto keyOf = [](const RgbColor& c) { return (c.red >> 11) << 9 | (c.green >> 11) << 4 | c.blue >> 12; };
  if (nearest < colors.Entries().size() && keyOf(colors.Entries()[nearest].rgb) == key) return nearest * 0x01010101;

  const int r = inverse.resolution;
  const uint8_t* cells = reinterpret_cast<const uint8_t*>(&inverse) + sizeof(InverseTable);
  int wanted[3] = {rgb.red >> 8, rgb.green >> 8, rgb.blue >> 8};
  int carried[3] = {};
  uint32_t b[4];
  for (uint32_t& index : b) {
    int value[3];
    for (int c = 0; c < 3; ++c) value[c] = std::clamp(wanted[c] + carried[c], 0, 255);
    index = cells[((value[0] >> (8 - r)) << r | value[1] >> (8 - r)) << r | value[2] >> (8 - r)];
    const RgbColor& shown = colors.Entries()[index].rgb;
    const int found[3] = {shown.red >> 8, shown.green >> 8, shown.blue >> 8};
    for (int c = 0; c < 3; ++c) carried[c] = value[c] - found[c];
  }
  const auto bytes = [](uint32_t a, uint32_t c, uint32_t d, uint32_t e) { return a << 24 | c << 16 | d << 8 | e; };
  if (b[0] == b[1]) return bytes(b[1], b[2], b[3], b[0]);
  if (b[2] == b[0] || b[3] == b[1]) return bytes(b[2], b[3], b[1], b[0]);
  return bytes(b[3], b[2], b[1], b[0]);
}

TEST_CASE_FIXTURE(Started, "a direct colour's cell on an 8-bit device keeps its places in their order") {
  TestWorld world(kIndexed8, 1, 1);
  world.MakeCurrent();
  const DeviceHandle device = world.Device();
  for (const int16_t resolution : {3, 4, 5}) {
    CAPTURE(resolution);
    (*device)->inverseResolution = resolution;
    BuildInverseLookupTable(nullptr, nullptr, resolution);
    REQUIRE((*(*device)->inverseTable)->resolution == resolution);
    ColorIndexCacheEntry* entry = nullptr;
    REQUIRE(MakeColorIndexTable(device, &entry) == Error::kNone);
    const uint32_t* cells = (*entry->table)->Entries();
    int differing = 0, reversed = 0;
    for (int key = 0; key < 16384; ++key) {
      const uint32_t model = ModelCell(key, **world.Map().colorTable, **(*device)->inverseTable);
      differing += cells[key] != model;
      reversed += cells[key] != model && cells[key] == ByteSwapped(model);
    }
    CAPTURE(reversed);
    CHECK(differing == 0);
    // Released, it would stay cached for the next resolution, under the same keys.
    CHECK(DisposeColorIndexTable(entry) == Error::kNone);
    PurgeBytes(kPurgeEverything);
  }
}

TEST_CASE_FIXTURE(Started, "a direct colour that the device shows exactly is not dithered") {
  // An entry knows a direct colour by the top five bits of red and green and four of blue.
  const auto keyOf = [](int red, int green, int blue) { return (red >> 3) << 9 | (green >> 3) << 4 | blue >> 4; };
  const auto cellsOn = [](const TestWorld& world, std::initializer_list<int> keys) {
    ColorIndexCacheEntry* entry = nullptr;
    REQUIRE(MakeColorIndexTable(world.Device(), &entry) == Error::kNone);
    const uint32_t* cells = (*entry->table)->Entries();
    std::vector<uint32_t> some;
    for (const int key : keys) some.push_back(cells[key]);
    CHECK(DisposeColorIndexTable(entry) == Error::kNone);
    return some;
  };
  // White, black, and the three greys of the standard sixteen colours, which are their last four.
  CHECK(cellsOn(TestWorld(kIndexed4, 1, 1),
                {keyOf(255, 255, 255), 0, keyOf(0xC0, 0xC0, 0xC0), keyOf(0x80, 0x80, 0x80), keyOf(0x40, 0x40, 0x40)}) ==
        std::vector<uint32_t>{0, 0xFFFFFFFF, 0xCCCCCCCC, 0xDDDDDDDD, 0xEEEEEEEE});
  // Sixteen greys, from white down: 0x88 is the eighth.
  CHECK(cellsOn(TestWorld(kIndexed4, RectOfSize(1, 1), GetColorTableById(36)), {keyOf(0x88, 0x88, 0x88)}) ==
        std::vector<uint32_t>{0x77777777});
  // This key's grey shares its inverse cell with another one, which it must not be dithered with.
  const ColorTableHandle grays =
      MakeColorTable({kWhiteRgb, RgbColorOf(0x80, 0x80, 0x80), RgbColorOf(0x84, 0x84, 0x88), kBlackRgb});
  CHECK(cellsOn(TestWorld(kIndexed8, RectOfSize(1, 1), grays), {keyOf(255, 255, 255), 0, keyOf(0x84, 0x84, 0x88)}) ==
        std::vector<uint32_t>{0, 0x03030303, 0x02020202});
}

TEST_CASE_FIXTURE(Started, "a table with too many colours fills no more than its entries") {
  const ColorTableHandle source = MakeColorTable(std::vector<RgbColor>(1000, kBlackRgb));
  for (const PixelFormat format : {kIndexed1, kIndexed4, kIndexed8}) {
    const ColorIndexTableHandle table = Build(source, TestWorld(format, 1, 1));
    CHECK(HandleLogicalSize(table) == (format == kIndexed4 ? 2060 : 1036));
    // The test build checks the bytes round a block when it is freed.
    ReleaseColorIndexTable(table);
    PurgeBytes(kPurgeEverything);
  }
}

TEST_CASE_FIXTURE(Started, "a table is shared, locked by count, and kept purgeable after its last use") {
  const TestWorld world(kIndexed8, 1, 1);
  const ColorTableHandle same = world.Map().colorTable;
  uint16_t outcome = 0xFFFF;
  const ColorIndexTableHandle table = Build(same, world, &outcome);
  CHECK(outcome == 0);
  CHECK((*table)->flags == kIndexTableIsIdentity);
  CHECK(Build(same, world) == table);

  for (const auto& [lock, isLocked] :
       {std::pair{true, true}, {true, true}, {false, true}, {false, false}, {false, false}}) {
    CHECK(LockColorIndexTable(table, lock) == Error::kNone);
    CHECK(((GetHandleState(table) & kHandleLocked) != 0) == isLocked);
  }

  ReleaseColorIndexTable(table);
  CHECK(!IsPurgeable(table));
  ColorIndexTableHandle held = table;
  AcquireColorIndexTable(same, world.Device(), &held, 0, &outcome);
  CHECK((held == table && outcome == 0));
  AcquireColorIndexTable(MakeColorTable({kRed}), world.Device(), &held, 0, &outcome);
  CHECK((held != table && outcome == (kIndexTableIsNew | kIndexTableConverts)));
  CHECK(IsPurgeable(table));

  PurgeBytes(kPurgeEverything);
  CHECK(LockColorIndexTable(table, true) == Error::kHandleLocked);
  CHECK(*Build(same, world) != nullptr);
}

TEST_CASE_FIXTURE(Started, "with sixteen tables in use, a further one is made outside the cache") {
  const TestWorld world(kIndexed8, 1, 1);
  std::vector<ColorIndexTableHandle> tables;
  for (int i = 0; i < 17; ++i) tables.push_back(Build(MakeColorTable({kRed}), world));

  ReleaseColorIndexTable(tables.back());
  HandleLogicalSize(tables.back());
  CHECK(GetMemoryError() == Error::kInvalidBlock);
  ColorIndexCacheEntry* entry = nullptr;
  CHECK(MakeColorIndexTable(world.Device(), &entry) == Error::kFailed);

  ReleaseColorIndexTable(tables[5]);
  CHECK(MakeColorIndexTable(world.Device(), &entry) == Error::kNone);
}

}  // namespace
}  // namespace hvml
