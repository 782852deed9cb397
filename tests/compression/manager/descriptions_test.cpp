/*
 * Checks how the manager stores a colour table and extensions behind the fixed part of an image
 * description. The fixture holds one resizable description. Some of its helpers go through the
 * manager's calls, while others read or overwrite the bytes after the record directly, so a test
 * can check the stored layout itself or plant sizes that lie. The last case goes from a pixel map
 * to a description and on to a new world.
 */
#include <cstring>

#include "core/handles.h"
#include "harness/worlds.h"
#include "hvml/image_description.h"

namespace hvml {
namespace {

struct Described : Started {
  // The handle is allocated before this body runs, although it is declared last, since member
  // initializers come first.
  Described() { **description = {.descriptionSize = sizeof(ImageDescription), .depth = 8, .colorTableId = -1}; }

  Error Add(FourCc type, std::string_view text) {
    OwnedHandle data;
    HandleFromBytes(text.data(), data.Out(), text.size());
    return AddDescriptionExtension(description, data.Get(), type);
  }

  // Folds the outcome into text, so that an extension with no data, "", differs from a missing
  // one, "none", and from another failure, "error".
  std::string Get(FourCc type, int32_t index = 1) {
    OwnedHandle data;
    const Error error = GetDescriptionExtension(description, data.Out(), type, index);
    return error == Error::kNoSuchExtension ? "none"
           : Failed(error)                  ? "error"
                                            : std::string(AsText(BytesOf(data.Get())));
  }

  // Type 0 counts extensions of whatever type. The count starts at -1, so a call that succeeds
  // without setting it shows up.
  int32_t Count(FourCc type = 0) {
    int32_t count = -1;
    CHECK(CountDescriptionExtensions(description, type, &count) == Error::kNone);
    return count;
  }

  // Also checks that the size in the record matches the handle's real size, so a test that looks
  // at the tail tests that too. The description must be at least as long as its record, or the
  // start of the range would lie past its end.
  Bytes Tail() {
    const ByteView bytes = BytesOf(description);
    CHECK((*description)->descriptionSize == bytes.size());
    return {bytes.begin() + sizeof(ImageDescription), bytes.end()};
  }

  /// As a file might have it.
  void SetTail(const Bytes& tail, uint32_t claimedSize) {
    // Cutting back to the bare record first lets a loop call this repeatedly without tails piling
    // up. The claimed size is written last and need not match the bytes.
    ResizeHandle(description, sizeof(ImageDescription));
    AppendBytesToHandle(tail.data(), description, tail.size());
    (*description)->descriptionSize = claimedSize;
  }

  const ImageDescriptionHandle description = AllocateRecordHandle<ImageDescription>();
};

TEST_CASE_FIXTURE(Described, "extensions are big-endian atoms with one terminator, which goes with the last") {
  CHECK(Add("abcd"_cc, "xyz") == Error::kNone);
  CHECK(Add("efgh"_cc, "") == Error::kNone);
  // An atom's size counts its own eight bytes of size and type: 8 + 3 for "xyz" gives 11, and an
  // empty one is 8. The four zeros at the end are the terminator.
  CHECK(Tail() == Bytes{0, 0, 0, 11, 'a', 'b', 'c', 'd', 'x', 'y', 'z', 0, 0, 0, 8, 'e', 'f', 'g', 'h', 0, 0, 0, 0});

  CHECK(RemoveDescriptionExtension(description, "abcd"_cc, 2) == Error::kNoSuchExtension);
  CHECK(RemoveDescriptionExtension(description, "abcd"_cc, 0) == Error::kBadParameter);
  CHECK(RemoveDescriptionExtension(description, "abcd"_cc, 1) == Error::kNone);
  CHECK(Tail() == Bytes{0, 0, 0, 8, 'e', 'f', 'g', 'h', 0, 0, 0, 0});
  CHECK(Get("efgh"_cc) == "");
  // Type 0 matches the remaining "efgh". With it goes the terminator, so the tail is empty and not
  // four zeros.
  CHECK(RemoveDescriptionExtension(description, 0, 1) == Error::kNone);
  CHECK(Tail().empty());
}

TEST_CASE_FIXTURE(Described, "extensions are found by type and number, and their types listed once each") {
  Add("AAAA"_cc, "one");
  Add("BBBB"_cc, "two");
  Add("AAAA"_cc, "three");
  Add("CCCC"_cc, "four");
  CHECK(Get("AAAA"_cc, 2) == "three");
  // With type 0 the number counts through the whole list in stored order, so 4 is "CCCC", whereas
  // "AAAA" number 2 is third in the list.
  CHECK(Get(0, 4) == "four");
  CHECK(Get("BBBB"_cc, 2) == "none");
  CHECK(Count() == 4);
  CHECK(Count("AAAA"_cc) == 2);

  FourCc type = 0;
  // Starting from 0, each call replaces the type with the next distinct one. The second "AAAA" is
  // passed over, and 0 comes back after the last.
  for (const FourCc expected : {"AAAA"_cc, "BBBB"_cc, "CCCC"_cc, FourCc{0}}) {
    CHECK(NextDescriptionExtensionType(description, &type) == Error::kNone);
    CHECK(type == expected);
  }
}

TEST_CASE_FIXTURE(Described, "a colour table is stored ahead of the extensions, unless it is a standard one") {
  Add("abcd"_cc, "xyz");
  const ColorTableHandle colors = MakeColorTable(std::vector<RgbColor>(256, {1, 2, 3}));
  CHECK(SetDescriptionColorTable(description, colors) == Error::kNone);
  // The record takes 86 bytes and the table 8 + 256 * 8 = 2056, so the first extension moves to
  // 2142.
  CHECK(FindDescriptionExtension(description, 0, 1) == 2142);

  ColorTableHandle copy = nullptr;
  REQUIRE(GetDescriptionColorTable(description, &copy) == Error::kNone);
  CHECK(std::ranges::equal((*copy)->Entries(), (*colors)->Entries()));
  // The copy is given a later seed of its own, though its colours are the same.
  CHECK((*copy)->seed > (*colors)->seed);

  // Seed 40 names a standard table, so its id is enough. Seed 32 is recorded as -1, which for
  // depth 8 reads back as the table with seed 8. In both rounds no table is stored, so the
  // extension is at 86 again with its data intact.
  for (const auto& [seed, id] : {std::pair{40, 40}, {32, -1}}) {
    (*colors)->seed = seed;
    CHECK(SetDescriptionColorTable(description, colors) == Error::kNone);
    CHECK((*description)->colorTableId == id);
    CHECK(FindDescriptionExtension(description, 0, 1) == 86);
    CHECK(Get("abcd"_cc) == "xyz");
    REQUIRE(GetDescriptionColorTable(description, &copy) == Error::kNone);
    CHECK((*copy)->seed == (id == -1 ? 8 : id));
  }

  (*description)->depth = 16;
  // A depth of 16 has no colour table, which is a success with null, but an id that names no table
  // is still an error.
  CHECK(GetDescriptionColorTable(description, &copy) == Error::kNone);
  CHECK(copy == nullptr);
  (*description)->colorTableId = 5000;
  CHECK(GetDescriptionColorTable(description, &copy) == Error::kBadParameter);
}

TEST_CASE_FIXTURE(Described, "sizes that lie end the list of extensions, and a new one goes where it ends") {
  const Bytes whole = {0, 0, 0, 9, 'g', 'o', 'o', 'd', '!'};
  // The list ends at once, or at a size of 7, too small for the eight-byte header, or at one far
  // beyond the bytes present.
  for (const Bytes& rest : {Bytes{}, Bytes{0, 0, 0, 7, 'b', 'a', 'd', ' '}, Bytes{0xFF, 0, 0, 9, 'b', 'a', 'd', ' '}}) {
    Bytes tail = whole;
    tail.insert(tail.end(), rest.begin(), rest.end());
    SetTail(tail, 0xFFFFFFFF);
    CHECK(Count() == 1);
    CHECK(Add("next"_cc, "?") == Error::kNone);
    CHECK(Get(0, 1) + Get(0, 2) == "!?");
    // The new atom overwrites the bad remainder: 9 bytes of "good", 9 of "next" and a 4-byte
    // terminator. Tail also finds the false claimed size put right.
    CHECK(Tail().size() == 9 + 9 + 4);
  }
}

TEST_CASE_FIXTURE(Described, "a stored table that does not fit counts as none") {
  (*description)->colorTableId = kColorTableFollows;
  // Eight bytes hold a table's header and no entries, and the claimed 5000 goes far past the
  // handle's end.
  SetTail({0, 0, 0, 8, 0, 0, 255, 0}, 5000);
  CHECK(Count() == 0);
  CHECK(Add("abcd"_cc, "") == Error::kBadParameter);

  ColorTableHandle table = nullptr;
  // Reading falls back on the standard table for depth 8, while adding an extension was refused.
  // Setting a null table then clears the bad bytes.
  REQUIRE(GetDescriptionColorTable(description, &table) == Error::kNone);
  CHECK((*table)->seed == 8);
  CHECK(SetDescriptionColorTable(description, nullptr) == Error::kNone);
  CHECK(Tail().empty());

  // One byte short of the 86-byte record.
  ResizeHandle(description, 85);
  CHECK(GetDescriptionColorTable(description, &table) == Error::kBadParameter);
}

TEST_CASE_FIXTURE(Started, "a description is made for a map, and a world for a description") {
  const struct {
    PixelFormat format;
    FourCc type;
    int depth, worldDepth;
  } kCases[] = {{PixelFormat::kAbgr, "ABGR"_cc, 32, 32},
                {PixelFormat::kRgb, kRawCodecType, 24, 32},
                {PixelFormat::kIndexed4, kRawCodecType, 4, 4}};

  for (const auto& c : kCases) {
    // The rectangle is 7 wide and 3 high and starts at (5, 5); the new world has the same size but
    // starts at the origin. The unusual first colour shows that the map's own table travels
    // through the description.
    const TestWorld pixels(c.format, RectOf(5, 5, 8, 12), c.depth == 4 ? MakeColorTable({{9, 9, 9}, {}}) : nullptr);
    ImageDescriptionHandle description = nullptr;
    REQUIRE(MakeDescriptionForPixMap(pixels.port->pixelMap, &description) == Error::kNone);
    CHECK((*description)->codecType == c.type);
    CHECK((*description)->depth == c.depth);
    CHECK((*description)->dataSize == 3u * pixels.Map().RowBytes());

    OffscreenWorld world = nullptr;
    REQUIRE(NewWorldForDescription(&world, description, 0) == Error::kNone);
    const PixelMapRecord& map = **world->pixelMap;
    CHECK(map.bounds == RectOfSize(7, 3));
    CHECK(map.pixelSize == c.worldDepth);
    // Both the 32-bit and the 24-bit description give 32-bit pixels, but just the first gives them
    // a fourth component.
    CHECK((map.componentCount == 4) == (c.depth == 32));
    if (c.depth == 4) CHECK((*map.colorTable)->Entries()[0].rgb == RgbColor{9, 9, 9});
  }
}

}  // namespace
}  // namespace hvml
