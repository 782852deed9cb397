#include "hvml/resources.h"
#include "harness/resource_files.h"
#include "harness/temp_files.h"
#include "harness/worlds.h"

namespace hvml {
namespace {

struct Resources : TempFolder, Started {
  void Open(const std::vector<TestResource>& resources) {
    const TempFile file = File("art.mov", BuildTrailerFile({}, BuildResourceFile(resources)));
    REQUIRE(OpenResourceFileBySpec(&file.spec, FilePermission::kPermissionRead) != kNoResourceFile);
  }
};

Bytes StoredTable(int claimedCount) {
  return BigEndian().U32(77).U16(0).U16(claimedCount - 1).U16(0).U16(1).U16(2).U16(3).U16(1).U16(4).U16(5).U16(6).bytes;
}

/// A record, a map of two rows of two bytes, four bytes of pixels and a table.
Bytes StoredPattern(uint32_t recordBytes, int height = 2, int16_t pixelType = kIndexedPixels, int colorCount = 2) {
  const uint32_t pixels = recordBytes + 50;
  BigEndian stored;
  stored.U16(1).U32(recordBytes).U32(pixels).U32(0).U16(0).U32(0).Raw(Bytes(recordBytes - 20, 0x5A));
  stored.U32(0).U16(0x8002).U16(0).U16(0).U16(height).U16(pixelType == kDirectPixels ? 1 : 16).Zeros(16);
  stored.U16(pixelType).U16(pixelType == kDirectPixels ? 16 : 1).U16(1).U16(1).U32(0);
  stored.U32(pixelType == kDirectPixels ? 0 : pixels + 4).U32(0);
  return stored.U32(0x01020304).Raw(StoredTable(colorCount)).bytes;
}

TEST_CASE_FIXTURE(Resources, "patterns and colour cursors are unpacked from their resources") {
  Open({{"ppat"_cc, 1, StoredPattern(28)},
        {"ppat"_cc, 2, StoredPattern(28, 2, kDirectPixels)},
        {"crsr"_cc, 1, StoredPattern(96)}});
  for (const int16_t id : {1, 2}) {
    const PixelPatternHandle pattern = LoadPixelPatternResource(id);
    REQUIRE(pattern);
    CHECK(HandleLogicalSize((*pattern)->data) == 4);
    CHECK(LoadBig<uint32_t>((*pattern)->data.Data()) == 0x01020304);
    CHECK((*pattern)->fallback.rows[7] == 0x5A);
    CHECK((*pattern)->expansionState == kPatternNotExpanded);
    CHECK(((*(*pattern)->map)->colorTable != nullptr) == (id == 1));
    FreePixelPatternHandle(pattern);
  }

  const ColorCursorHandle cursor = LoadColorCursorResource(1);
  REQUIRE(cursor);
  const PixelMapRecord& map = **(*cursor)->map;
  CHECK(map.bounds == RectOfSize(16, 2));
  CHECK((*map.colorTable)->Entries()[1].rgb == RgbColor{4, 5, 6});
  CHECK((*map.colorTable)->seed >= kFirstFreeSeed);
  CHECK((*cursor)->seed > (*map.colorTable)->seed);
  DisposeColorCursor(cursor);
}

TEST_CASE_FIXTURE(Resources, "a resource that leads outside itself is refused") {
  Bytes cut = StoredPattern(28);
  cut.resize(60);
  Open({{"ppat"_cc, 1, cut},
        {"ppat"_cc, 2, StoredPattern(28, 500)},
        {"ppat"_cc, 3, StoredPattern(28, 2, kIndexedPixels, 3)},
        {"clut"_cc, 300, StoredTable(3)}});
  for (const int16_t id : {1, 2, 3}) {
    CHECK(!LoadPixelPatternResource(id));
    CHECK(GetImagingError() == Error::kBadParameter);
  }
  CHECK(!LoadPixelPatternResource(4));
  CHECK(GetImagingError() == Error::kResourceNotFound);
  CHECK(!GetColorTableById(300));
  CHECK(GetImagingError() == Error::kBadParameter);
}

TEST_CASE_FIXTURE(Resources, "a colour table resource takes the place of a built-in table, and becomes the caller's") {
  Open({{"clut"_cc, 8, StoredTable(2)}, {"clut"_cc, 2000, StoredTable(2)}});
  const ColorTableHandle table = GetColorTableById(8);
  REQUIRE(table);
  CHECK((*table)->Count() == 2);
  CHECK((*table)->Entries()[0].rgb == RgbColor{1, 2, 3});
  CHECK(!(GetHandleState(table) & kHandleResource));
  CHECK(GetColorTableById(8) != table);
  CHECK((*GetColorTableById(2000))->seed >= kFirstFreeSeed);
}

}  // namespace
}  // namespace hvml
