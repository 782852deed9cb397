/*
 * Checks how RGB colours become pixel values and back, and how changes to the device's colour
 * table affect that mapping. Tests make a small TestWorld current and call the routines, which
 * find port, device and table through that shared state. GetImagingError is read directly after
 * the call under test, since a call in between could replace the error. The 8-bit cases rely on
 * red at entry 35 and black at entry 255.
 */
#include "harness/worlds.h"

namespace hvml {
namespace {

constexpr RgbColor kRed = {0xFFFF, 0, 0};
// 0x8421 is the five-bit value 16 (10000) repeated through sixteen bits, so a five-bit component
// can hold it exactly.
constexpr RgbColor kOlive = {0x8421, 0x8421, 0};

// Base and world are built before the body runs, so there is a world to make current. Table()
// follows the handle at each call and keeps no pointer between calls.
struct Indexed : Started {
  Indexed() { world.MakeCurrent(); }
  ColorLookupTable& Table() const { return **world.Map().colorTable; }

  TestWorld world{PixelFormat::kIndexed8, 4, 4};
};

// The routines get only the address of header and find the slots directly behind it, so nothing
// may come between the two fields. The header holds the last index, 2 for three slots.
template <size_t kCount>
struct IndexList {
  ColorIndexList header = {kCount - 1};
  uint16_t slots[kCount];
};

TEST_CASE_FIXTURE(Started, "colours become pixel values and back on each kind of device") {
  const struct {
    PixelFormat format;
    uint32_t red;
    bool hasOlive;
  } kCases[] = {{PixelFormat::kIndexed8, 35, false},
                {PixelFormat::kL565, 0x7C00, true},
                {PixelFormat::kBgr, 0xFF0000, true},
                {PixelFormat::kRgba, 0xFF0000, true}};
  for (const auto& expected : kCases) {
    TestWorld world(expected.format, 4, 4);
    world.MakeCurrent();
    CHECK(SetForeRgb(&kRed) == expected.red);
    CHECK(world.port->foreColor == expected.red);
    RgbColor color;
    // In the kL565 case, 0x7C00 holds red as 31 in five bits, which must widen to 0xFFFF and not
    // to 0xF800.
    ColorIndexToRgb(expected.red, &color);
    CHECK(color == kRed);
    CHECK(IsExactDeviceColor(&kOlive) == expected.hasOlive);
  }
}

TEST_CASE_FIXTURE(Started, "a classic port keeps the nearest of eight colours, and a colour port their RGB") {
  RgbColor color;
  SetBackColorValue(kGreenColor);
  GetBackRgb(&color);
  CHECK(color == RgbColor{0, 0x8000, 0x11B0});

  DrawingPort port;
  OpenDrawingPort(&port);
  CHECK(SetForeRgb(&kOlive) == kYellowColor);
  // Each value goes through RGB and back: 69 set as foreground is read as RGB, which set as
  // background must give 69 again.
  for (const uint32_t value : {30, 33, 69, 137, 205, 273, 341, 409}) {
    SetForeColorValue(value);
    GetForeRgb(&color);
    CHECK(SetBackRgb(&color) == value);
  }
  CloseDrawingPort(&port);
}

TEST_CASE_FIXTURE(Indexed, "the device's routines are asked newest first") {
  ColorSearchRoutine* const seven = [](RgbColor*, uint32_t* value) -> Flag { return (*value = 7, 2); };
  // Writes 9 even when it declines, so the value a declining routine leaves must not be used.
  ColorSearchRoutine* const redOnly = [](RgbColor* color, uint32_t* value) -> Flag {
    return (*value = 9, *color == kRed);
  };
  for (ColorSearchRoutine* routine : {seven, redOnly, seven}) AddColorSearchRoutine(routine);
  CHECK(RgbToColorIndex(&kRed) == 7);
  // Takes out the newer of the two registrations. Then redOnly is asked first, declines olive, and
  // the older seven answers.
  RemoveColorSearchRoutine(seven);
  CHECK(RgbToColorIndex(&kRed) == 9);
  CHECK(RgbToColorIndex(&kOlive) == 7);
  RemoveColorSearchRoutine(seven);
  CHECK(RgbToColorIndex(&kBlackRgb) == 255);

  RgbColor color = kRed;
  ComplementRgb(&color);
  CHECK(color == RgbColor{0, 0xFFFF, 0xFFFF});
  AddColorComplementRoutine([](RgbColor* given) -> Flag { return (*given = kOlive, true); });
  ComplementRgb(&color);
  CHECK(color == kOlive);
}

TEST_CASE_FIXTURE(Indexed, "changed and reserved entries take effect at the next mapping") {
  SetDeviceClientId(3);
  ColorTableEntry entries[] = {{40, kOlive}, {50, {1, 2, 3}}};
  // The 1 is a last index, so two entries are set. A start of -1 takes each position from the
  // entry's own value, here 40 and 50.
  SetDeviceColorEntries(-1, 1, entries);
  CHECK(GetImagingError() == Error::kNone);
  CHECK(Table().Entries()[40].value == 0x0300);
  CHECK(RgbToColorIndex(&kOlive) == 40);

  ReserveDeviceColor(40, true);
  CHECK(RgbToColorIndex(&kOlive) != 40);
  ReserveDeviceColor(40, true);
  CHECK(GetImagingError() == Error::kColorProtected);
  ReserveDeviceColor(40, false);
  CHECK(RgbToColorIndex(&kOlive) == 40);
}

TEST_CASE_FIXTURE(Indexed, "a refused change of entries changes none") {
  ColorTableEntry entries[] = {{0, kOlive}, {0, kOlive}};
  // From a start of 0 or more the positions are consecutive: 0 asks for 0 and 1, 255 for 255 and
  // 256. One bad position refuses both.
  const auto outcomeAt = [&](int16_t start) { return (SetDeviceColorEntries(start, 1, entries), GetImagingError()); };
  ProtectDeviceColor(0, true);
  CHECK(outcomeAt(0) == Error::kColorProtected);
  CHECK(outcomeAt(255) == Error::kColorOutOfRange);
  CHECK(Table().seed == 8);
  CHECK((Table().Entries()[1].rgb != kOlive && Table().Entries()[255].rgb != kOlive));
  ProtectDeviceColor(-1, true);
  CHECK(GetImagingError() == Error::kColorOutOfRange);

  TestWorld direct(PixelFormat::kL555, 4, 4);
  direct.MakeCurrent();
  CHECK(outcomeAt(0) == Error::kDeviceNotIndexed);
}

TEST_CASE_FIXTURE(Indexed, "entries are collected by a list and written back by another") {
  // 256 is past the last entry: its slot is marked and the error set, but collecting goes on to
  // 255.
  IndexList<3> from = {.slots = {35, 256, 255}};
  const ColorTableHandle collected = AllocateEmptyHandle().As<ColorLookupTable>();
  CollectColorEntries(nullptr, collected, &from.header);
  CHECK(GetImagingError() == Error::kColorOutOfRange);
  CHECK(from.slots[1] == ColorIndexList::kNoIndex);

  // The null table stands for the device's own. Collected entry 0 goes to position 1 and entry 2
  // to position 2; kNoIndex passes over the middle one.
  IndexList<3> to = {.slots = {1, ColorIndexList::kNoIndex, 2}};
  WriteBackColorEntries(collected, nullptr, &to.header);
  CHECK(Table().Entries()[1].rgb == kRed);
  CHECK(Table().Entries()[2].rgb == kBlackRgb);
}

TEST_CASE_FIXTURE(Indexed, "entries are matched on the device, or among another table's") {
  const ColorTableHandle table = MakeColorTable({kRed, kBlackRgb});
  MatchColorTableEntries(table, 0, nullptr);
  CHECK((*table)->Entries()[0].value == 35);

  // 0xF000 and 0xFFFF share their top three bits, yet the exact red at 3 must win over the near
  // one at 1.
  const ColorTableHandle target = MakeColorTable({kWhiteRgb, {0xF000, 0, 0}, kBlackRgb, kRed, kOlive});
  MatchColorTableEntries(table, 3, target);
  CHECK(GetImagingError() == Error::kNone);
  CHECK(((*table)->Entries()[0].value == 3 && (*table)->Entries()[1].value == 2));
  CHECK(RgbToColorIndex(&kRed) == 35);

  MatchColorTableEntries(table, 6, target);
  CHECK(GetImagingError() == Error::kBadInverseResolution);
}

TEST_CASE_FIXTURE(Indexed, "tables that hold less than they claim are not read past their end") {
  // Cuts off the inverse table's cells, then leaves entries 0 to 35 with red last. Index 200 sets
  // an error and still yields the colour of the last entry held.
  ResizeHandle((*world.Device())->inverseTable, sizeof(InverseTable));
  ResizeHandle(world.Map().colorTable, ColorLookupTable::BytesFor(36));
  CHECK(RgbToColorIndex(&kRed) == 35);
  RgbColor color;
  ColorIndexToRgb(200, &color);
  CHECK(GetImagingError() == Error::kColorOutOfRange);
  CHECK(color == kRed);
}

TEST_CASE_FIXTURE(Indexed, "a device whose cells are gone and cannot be rebuilt has no exact colours") {
  ResizeHandle((*world.Device())->inverseTable, sizeof(InverseTable));
  (*world.Device())->inverseResolution = 7;
  // A failed lookup answers 0 and sets the error, so exactness cannot be judged from the index
  // alone.
  CHECK(RgbToColorIndex(&kWhiteRgb) == 0);
  CHECK(GetImagingError() == Error::kBadInverseResolution);
  CHECK(!IsExactDeviceColor(&kWhiteRgb));
  CHECK(!IsExactDeviceColor(&kRed));

  (*world.Device())->inverseResolution = 4;
  CHECK(IsExactDeviceColor(&kWhiteRgb));
  CHECK(GetImagingError() == Error::kNone);
}

TEST_CASE_FIXTURE(Started, "new seeds stay clear of the built-in tables' own") {
  CHECK((*GetColorTableById(40))->seed == 40);
  CHECK(GetImagingError() == Error::kNone);
  // Table 72 draws a fresh seed, so this holds only if none was drawn earlier in the test.
  CHECK((*GetColorTableById(72))->seed == kFirstFreeSeed);
  CHECK(NextColorTableSeed() == kFirstFreeSeed + 1);
  CHECK(!GetColorTableById(3));
  CHECK(GetImagingError() == Error::kNoSuchColorTable);
}

}  // namespace
}  // namespace hvml
