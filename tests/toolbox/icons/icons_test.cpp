/*
 * Checks how icon families and colour icons are drawn, labelled, hit-tested, loaded and released.
 * The fixture makes a 64 by 64 world current and stores a single one-bit member in `family`; tests
 * add members, draw, and read the pixels back. Drawing goes to whichever world is current, so a
 * test that switches worlds has to switch back. Pixels still in the paper's green show where an
 * icon left the world alone.
 */
#include "hvml/icons.h"

#include "core/handles.h"
#include "harness/resource_files.h"
#include "harness/temp_files.h"
#include "harness/worlds.h"
#include "hvml/imaging.h"
#include "hvml/resources.h"

namespace hvml {
namespace {

constexpr uint32_t kBlack = 0;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kPaper = 0x00FF00;
constexpr Rect kLarge = {0, 0, 32, 32};

Handle Filled(int size, uint8_t byte) {
  const Handle handle = AllocateHandle(size);
  std::ranges::fill(BytesOf(handle), byte);
  return handle;
}

/// The mask covers columns 0 to 29, and the image is black in columns 0 to 7.
Handle LargeMember() {
  // The image fills the first 128 bytes and the mask the next 128, each 32 rows of 4 bytes. 0xFF
  // sets the first 8 columns, and FF FF FF FC sets 30 bits and leaves the last two clear.
  const Handle member = Filled(256, 0);
  for (int v = 0; v < 32; ++v) {
    member.Data()[4 * v] = 0xFF;
    std::memcpy(member.Data() + 128 + 4 * v, "\xFF\xFF\xFF\xFC", 4);
  }
  return member;
}

struct Icons : TempFolder, Started {
  Icons() {
    world.MakeCurrent();
    Clear();
    REQUIRE(MakeIconFamily(&family) == Error::kNone);
    StoreIconFamilyMember(LargeMember(), family, "ICN#"_cc);
  }

  void Clear() const { world.Fill(kPaper); }

  /// A row as 'X' for black, '.' for white, ' ' for untouched and '+' for anything else.
  std::string Row(int v, int width = 32) const {
    std::string row;
    for (int h = 0; h < width; ++h) {
      const uint32_t rgb = world.Rgb(h, v);
      row += rgb == kBlack ? 'X' : rgb == kWhite ? '.' : rgb == kPaper ? ' ' : '+';
    }
    return row;
  }

  TestWorld world{PixelFormat::kBgra, 64, 64};
  IconFamily family;
};

TEST_CASE_FIXTURE(Icons, "a one-bit member is aligned and transformed") {
  const struct {
    int16_t alignment;
    int16_t transform;
    // The mask is 30 columns wide in a rectangle of 32, so centring shifts the icon by 1 and right
    // alignment by 2. Dimming changes black and leaves white, and selecting does the reverse.
    std::string_view secondRow;
  } cases[] = {
      {0, 0, "XXXXXXXX......................  "},
      {kAlignIconCenter, 0, " XXXXXXXX...................... "},
      {kAlignIconRight, 0, "  XXXXXXXX......................"},
      {0, kIconDimmed, "++++++++......................  "},
      {0, kIconOffline, "XXXXXXXX..X...X...X...X...X...  "},
      {0, kIconOpen, "X+X+++X+++X+++X+++X+++X+++X++X  "},
      {0, kIconSelected, "XXXXXXXX++++++++++++++++++++++  "},
  };
  for (const auto& [alignment, transform, secondRow] : cases) {
    // An aligned icon leaves columns bare where the one before it painted, so the paper is renewed
    // for each case.
    Clear();
    CHECK(DrawIconFamily(&kLarge, alignment, transform, family) == Error::kNone);
    CHECK(Row(1) == secondRow);
  }
  CHECK(DrawIconFamily(&kLarge, 0, 8 * kIconLabelUnit, family) == Error::kBadParameter);
}

TEST_CASE_FIXTURE(Icons, "a family's label is one of the label colours, or is refused and stays as it was") {
  // The highest label is set first, so that the refused ones below can be seen to leave it in
  // place.
  CHECK(ChangeIconFamilyLabel(family, kIconLabelCount - 1) == Error::kNone);
  for (const int16_t label : {kIconLabelCount, 15, -1}) {
    CAPTURE(label);
    CHECK(ChangeIconFamilyLabel(family, label) == Error::kBadParameter);
    CHECK(ReadIconFamilyLabel(family) == kIconLabelCount - 1);
  }
}

TEST_CASE_FIXTURE(Icons, "the rectangle chooses the size, and a missing size is scaled") {
  // Rectangles run top, left, bottom, right. At the same width of 16, a height of 13 asks for the
  // small size and one of 12 for the mini size.
  const Rect small = {0, 0, 13, 16};
  const Rect mini = {0, 0, 12, 16};
  const Rect huge = {0, 0, 64, 64};
  DrawIconFamily(&small, 0, 0, family);
  // No small member is stored yet, so the large one is halved: 8 black columns become 4, and the
  // mask's 30 become 15.
  CHECK(Row(1, 17) == "XXXX...........  ");

  // Without a mask of its own, a member covers what it encloses.
  const Handle frame = Filled(24, 0x3C);
  // Rows 0 and 11 keep 0x3C, four bits in a run, and the rows between get 0x24, just the outer two
  // of those. That makes two closed boxes, in columns 2 to 5 and 10 to 13, whose insides are drawn
  // white although no bit is set there.
  for (int v = 1; v < 11; ++v) frame.Data()[2 * v] = frame.Data()[2 * v + 1] = 0x24;
  StoreIconFamilyMember(frame, family, "icm#"_cc);
  StoreIconFamilyMember(Filled(64, 0xFF), family, "ics#"_cc);
  Clear();
  DrawIconFamily(&mini, 0, 0, family);
  CHECK(Row(1, 17) == "  X..X    X..X   ");
  DrawIconFamily(&small, 0, 0, family);
  // Now that a small member exists it is used instead of the scaled large one, and it is black all
  // over.
  CHECK(Row(1, 17) == "XXXXXXXXXXXXXXXX ");
  DrawIconFamily(&huge, 0, kIconOffline, family);
  // The image is doubled, so black reaches column 15, but the offline dots are not scaled and
  // still lie 4 columns apart.
  CHECK(Row(41, 24) == "XXXXXXXXXXXXXXXX..X...X.");
}

TEST_CASE_FIXTURE(Icons, "a colour member is drawn through the mask, unless it is too short") {
  constexpr uint8_t kYellowEntry = 5;
  // A 32 by 32 member at 8 bits needs 1024 bytes. With one byte less it is passed over, and the
  // white of the one-bit member shows.
  StoreIconFamilyMember(Filled(1023, kYellowEntry), family, "icl8"_cc);
  DrawIconFamily(&kLarge, 0, 0, family);
  CHECK(world.Rgb(20, 5) == kWhite);

  StoreIconFamilyMember(Filled(1024, kYellowEntry), family, "icl8"_cc);
  // Dimming goes halfway to white, so blue rises from 0 to 0x7F. Selecting halves each component,
  // so 0xFF falls to 0x7F.
  for (const auto& [transform, rgb] : {std::pair<int16_t, uint32_t>{0, 0xFFFF00},
                                       {kIconDimmed, 0xFFFF7F},
                                       {kIconSelected, 0x7F7F00},
                                       {kIconLabelUnit, 0xFFFF00}}) {
    DrawIconFamily(&kLarge, 0, transform, family);
    CHECK(world.Rgb(20, 5) == rgb);
    // Column 31 lies outside the mask of the one-bit member, which bounds the colour member too.
    CHECK(world.Rgb(31, 5) == kPaper);
  }
}

/// A colour member whose left half is yellow at 8 bits, or black at 4, and whose right half is another colour.
Handle TwoColorMember(int depth) {
  // At 8 bits a row takes 32 bytes and the member 1024, at 4 bits 16 and 512. A byte then holds
  // two pixels, so 0xFF is a pair of entry 15 and 0x33 a pair of entry 3.
  const int rowBytes = 32 * depth / 8;
  const Handle member = Filled(32 * rowBytes, depth == 8 ? 5 : 0xFF);
  for (int v = 0; v < 32; ++v)
    std::memset(member.Data() + rowBytes * v + rowBytes / 2, depth == 8 ? 100 : 0x33, rowBytes / 2);
  return member;
}

TEST_CASE_FIXTURE(Icons, "a label without a colour leaves a colour icon as it is") {
  for (const auto& [type, depth] : {std::pair{"icl8"_cc, 8}, {"icl4"_cc, 4}}) {
    CAPTURE(depth);
    IconFamily colored = nullptr;
    REQUIRE(MakeIconFamily(&colored) == Error::kNone);
    StoreIconFamilyMember(LargeMember(), colored, "ICN#"_cc);
    StoreIconFamilyMember(TwoColorMember(depth), colored, type);
    Clear();
    DrawIconFamily(&kLarge, 0, 0, colored);
    const uint32_t left = world.Rgb(4, 5), right = world.Rgb(20, 5);
    REQUIRE(left == (depth == 8 ? 0xFFFF00 : kBlack));
    REQUIRE(right != left);
    // The one-bit member is white here, so this proves that the colour member was drawn. Without
    // it the label checks could pass on the wrong image.
    REQUIRE(right != kWhite);
    for (int16_t label = 1; label < kIconLabelCount; ++label) {
      CAPTURE(label);
      Clear();
      // The label travels in the transform as a multiple of the unit, so label 3 is 3 *
      // kIconLabelUnit.
      DrawIconFamily(&kLarge, 0, label * kIconLabelUnit, colored);
      CHECK(world.Rgb(4, 5) == left);
      CHECK(world.Rgb(20, 5) == right);
    }
    CHECK(DestroyIconFamily(colored, true) == Error::kNone);
  }
}

TEST_CASE_FIXTURE(Icons,
                  "a family is drawn at every depth: in colour where the depth has room, else in black and white") {
  constexpr uint8_t kYellowEntry = 5;
  StoreIconFamilyMember(Filled(1024, kYellowEntry), family, "icl8"_cc);
  const struct {
    PixelFormat format;
    std::string_view secondRow;
  } cases[] = {
      {PixelFormat::kIndexed1, "XXXXXXXX........................"},
      {PixelFormat::kIndexed8, "++++++++++++++++++++++++++++++  "},
      {PixelFormat::kBgra, "++++++++++++++++++++++++++++++  "},
  };
  for (const auto& [format, secondRow] : cases) {
    CAPTURE(static_cast<int>(format));
    TestWorld deep(format, 64, 64);
    deep.MakeCurrent();
    // Paper that the icon can never paint: white in one bit, which only the mask's white covers.
    deep.Fill(format == PixelFormat::kIndexed1 ? 0 : deep.Map().pixelSize == 8 ? 0xE3 : kPaper);
    // Read back from outside the icon's rectangle, to get the paper as this depth shows it.
    const uint32_t paper = deep.Rgb(40, 40);
    CHECK(DrawIconFamily(&kLarge, 0, 0, family) == Error::kNone);
    std::string row;
    for (int h = 0; h < 32; ++h) {
      const uint32_t rgb = deep.Rgb(h, 1);
      // White is tested before paper because in one bit they are the same colour. That is why the
      // first case expects dots up to the last column, beyond the mask.
      row += rgb == kBlack ? 'X' : rgb == kWhite ? '.' : rgb == paper ? ' ' : rgb == 0xFFFF00 ? '+' : '?';
    }
    CHECK(row == secondRow);
  }
  world.MakeCurrent();
}

TEST_CASE_FIXTURE(Icons, "hit tests and regions follow the aligned mask") {
  // This strip begins at column 30, just past the unaligned mask's last column, 29. Centring moves
  // the mask to columns 1 to 30, so they touch.
  const Rect edge = {4, 30, 8, 40};
  CHECK_FALSE(IsPointInIconFamily({4, 31}, &kLarge, 0, family));
  CHECK(IsPointInIconFamily({4, 31}, &kLarge, kAlignIconRight, family));
  CHECK_FALSE(DoesRectTouchIconFamily(&edge, &kLarge, 0, family));
  CHECK(DoesRectTouchIconFamily(&edge, &kLarge, kAlignIconCenter, family));

  const TestRegion region;
  const Rect huge = {10, 10, 74, 74};
  CHECK(IconRegionOfFamily(region, &huge, 0, family) == Error::kNone);
  // The mask is doubled to 60 columns, and 10 + 60 gives a right edge of 70, not the rectangle's
  // 74.
  CHECK(region->bounds == Rect{10, 10, 74, 70});
  CHECK(IconRegionById(region, &huge, 0, 4242) == kNoIconMask);
}

TEST_CASE_FIXTURE(Icons, "a family loads its members from resources until the first one that is missing") {
  constexpr uint32_t kEveryMember = 0x00070707;
  const Bytes large(256, 0xAA), small(64, 0x55);
  const TestResourceFile icons({{"ICN#"_cc, 200, large}, {"ics#"_cc, 200, small}});

  IconFamily loaded = nullptr;
  REQUIRE(LoadIconFamily(&loaded, 200, kEveryMember) == Error::kNone);
  std::vector<FourCc> found;
  IconAction* collect = [](FourCc type, Handle* member, void* list) {
    // The action is also called for members the family lacks, with a null handle behind the
    // pointer.
    if (*member) static_cast<std::vector<FourCc>*>(list)->push_back(type);
    return Error::kNone;
  };
  CHECK(ForEachIconInFamily(loaded, kEveryMember, collect, &found) == Error::kNone);
  // The load ends quietly at the first member without a resource, so 'ics#' is not reached
  // although the file has it.
  CHECK(found == std::vector<FourCc>{"ICN#"_cc});

  // Only the small one-bit member is asked for, so nothing stops the load before it.
  constexpr uint32_t kSmallOneBit = 0x00000100;
  IconFamily onlySmall = nullptr;
  REQUIRE(LoadIconFamily(&onlySmall, 200, kSmallOneBit) == Error::kNone);
  found.clear();
  CHECK(ForEachIconInFamily(onlySmall, kEveryMember, collect, &found) == Error::kNone);
  CHECK(found == std::vector<FourCc>{"ics#"_cc});

  int visits = 0;
  IconAction* refuse = [](FourCc, Handle*, void* count) {
    return ++*static_cast<int*>(count) == 2 ? Error::kResourceNotFound : Error::kNone;
  };
  CHECK(ForEachIconInFamily(loaded, kEveryMember, refuse, &visits) == Error::kResourceNotFound);
  // The family holds one member, yet there is a second visit, and the error returned from it ends
  // the walk and becomes the result.
  CHECK(visits == 2);
  CHECK(ForEachIconInFamily(loaded, kEveryMember, nullptr, nullptr) == Error::kBadParameter);
  CHECK(ForEachIconInFamily(nullptr, kEveryMember, collect, &found) == Error::kBadParameter);
  CHECK(LoadIconFamily(nullptr, 200, kEveryMember) == Error::kBadParameter);

  CHECK(DestroyIconFamily(loaded, true) == Error::kNone);
  CHECK(DestroyIconFamily(onlySmall, true) == Error::kNone);
  // Destroying the family must leave the resource it was loaded from available.
  CHECK(ResourceByTypeAndIdInChain("ICN#"_cc, 200) != nullptr);
}

TEST_CASE_FIXTURE(Icons, "a routine family keeps what it has fetched") {
  int fetches = 0;
  IconMemberRoutine* routine = [](FourCc type, void* count) {
    // The count goes up only for 'ICN#' and is then nonzero, so the condition both counts the
    // fetch and lets it go ahead. Other types get null.
    return type == "ICN#"_cc && ++*static_cast<int*>(count) ? LargeMember() : nullptr;
  };
  IconFamily cache;
  REQUIRE(MakeRoutineIconFamily(&cache, routine, &fetches) == Error::kNone);
  // This family was made without a routine, so the call refuses it.
  CHECK(DrawIconFamilyMarked(&kLarge, 0, 0, family) == Error::kBadParameter);
  CHECK(DrawIconFamilyMarked(&kLarge, 0, 0, cache) == Error::kNone);
  // The marked call fetches the member but paints nothing.
  CHECK((fetches == 1 && world.Rgb(0, 0) == kPaper));
  DrawIconFamily(&kLarge, 0, 0, cache);
  // The member is drawn now, and the count still at 1 shows that it was kept from the call before.
  CHECK((fetches == 1 && world.Rgb(0, 0) == kBlack));

  void* reference = nullptr;
  CHECK(ReadIconFamilyRefValue(family, &reference) == Error::kBadParameter);
  CHECK((ReadIconFamilyRefValue(cache, &reference) == Error::kNone && reference == &fetches));
  CHECK(DestroyIconFamily(cache, true) == Error::kNone);
}

TEST_CASE_FIXTURE(Icons, "a colour icon") {
  static constexpr Rect kBounds = {0, 0, 1, 4};
#pragma pack(push, 2)
  // The bytes stand as they are stored in the resource, one part after the other. Packing to 2
  // keeps the compiler from adding gaps that would shift the later parts.
  const struct {
    ColorIconRecord headers = {.map = {.rowBytes = kPixelMapMark | 2, .bounds = kBounds, .pixelSize = 2},
                               .mask = {.rowBytes = 2, .bounds = kBounds}};
    // Three set bits leave the fourth column uncovered.
    uint8_t mask[2] = {0b1110'0000};
    ColorLookupTable table = {.lastIndex = 1};
    ColorTableEntry entries[2] = {{0, kWhiteRgb}, {1, {0xFFFF, 0, 0}}};
    // Two bits a pixel: entries 1, 0, 1, 1, so red, white, red and a last red that the mask hides.
    // This gives the "+.+" below.
    uint8_t pixels[2] = {0b01'00'01'01};
  } stored;
#pragma pack(pop)

  const FileSpec spec = File("icons").spec;
  CreateResourceFileBySpec(&spec, 0, 0, 0);
  const FileRefNum resources = OpenResourceFileBySpec(&spec, kPermissionReadWrite);
  // Number 500 is whole, and 501 lacks its last byte and has to be refused.
  for (const int16_t missingBytes : {0, 1}) {
    const Handle data = AllocateHandle(0);
    AppendBytesToHandle(&stored, data, sizeof stored - missingBytes);
    AddHandleAsResource(data, "cicn"_cc, 500 + missingBytes, nullptr);
  }
  CHECK(LoadColorIconResource(501) == nullptr);
  CHECK(GetImagingError() == Error::kBadParameter);
  const ColorIconHandle icon = LoadColorIconResource(500);
  // The file is closed before the icon is drawn, so the icon must not depend on the resource any
  // more.
  CloseResourceFileByRefNum(resources);
  REQUIRE(icon);

  DrawColorIcon(&kBounds, icon);
  CHECK(Row(0, 5) == "+.+  ");
  CHECK(world.Rgb(0, 0) == 0xFF0000);
  Clear();
  CHECK(DrawIconHandleInRect(&kBounds, kAlignIconRight, kIconDimmed, icon) == Error::kNone);
  // Three covered columns in a rectangle of four move right by 1.
  CHECK(Row(0, 5) == " +.+ ");
  CHECK(world.Rgb(1, 0) == 0xFF7F7F);
  // A label without a colour changes none of the icon's own.
  Clear();
  CHECK(DrawIconHandleInRect(&kBounds, 0, 3 * kIconLabelUnit, icon) == Error::kNone);
  CHECK(Row(0, 5) == "+.+  ");
  CHECK(world.Rgb(0, 0) == 0xFF0000);
  DestroyColorIcon(icon);
}

}  // namespace
}  // namespace hvml
