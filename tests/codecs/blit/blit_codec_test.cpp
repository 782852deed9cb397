/*
 * Tests the blit decompressor through the codec driver: which pixel format it asks for, and which
 * of the image's tiles it draws. SetUp attaches the source format to the description and prepares
 * the codec, Add links data sources into the draw parameters, and Tiles samples one pixel from
 * each corner of the result. A mask source selects tiles and a background source overlays pixels.
 */
#include "hvml/blit_codec.h"

#include "harness/codec_driver.h"
#include "harness/worlds.h"

namespace hvml {
namespace {

using enum PixelFormat;

// With 16-pixel tiles this gives two rows of two, where the right and bottom tiles are cut to 4
// pixels, so the four corner pixels lie in four different tiles.
constexpr int kSide = 20;

struct Blit : Started, CodecDriver {
  Blit() : CodecDriver(kBlitCodecType) { Describe(kSide, kSide, 8); }

  template <typename Record>
  static Handle HandleOf(const Record& record) {
    Handle handle = nullptr;
    HandleFromBytes(&record, &handle, sizeof record);
    return handle;
  }

  void SetUp(PixelFormat from, PixelFormat to) {
    const BlitFormatExtension format = {kRawCodecType, static_cast<int32_t>(from)};
    // The extension has to be in place before Prepare, which fails without it.
    REQUIRE(AddDescriptionExtension(description.Get(), HandleOf(format), kBlitFormatExtension) == Error::kNone);
    DrawInto(to, RectOfSize(kSide, kSide));
    REQUIRE(Prepare() == Error::kNone);
  }

  void Add(SequenceDataSource& source) {
    // The source is linked in by address at the head of the list, so it must outlive the draws.
    // Changes made later to a linked source take effect without a new seed.
    source.next = std::exchange(params.sources, &source);
    ++params.majorSourceSeed;
  }

  /// The first byte of a pixel in each of the four tiles.
  std::vector<int> Tiles() const {
    const int pixelBytes = params.destination.pixelSize / 8;
    std::vector<int> bytes;
    // The corner pixels 0, 19, 380 and 399. At two bytes a pixel their first bytes lie at 0, 38,
    // 760 and 798.
    for (const int index : {0, kSide - 1, kSide * (kSide - 1), kSide * kSide - 1})
      bytes.push_back(pixels[index * pixelBytes]);
    return bytes;
  }

  // One word for each row of tiles, the leftmost tile in the top bit: the first word marks the top
  // right tile, the second the bottom left.
  const uint32_t marks[2] = {0x40000000, 0x80000000};
  SequenceDataSource mask = {.type = kBlitMaskSource,
                             .data = reinterpret_cast<const uint8_t*>(marks),
                             .description = HandleOf(BlitMaskDescription{16, 2})};
};

TEST_CASE_FIXTURE(Blit, "the blit decompressor asks for the source's own format") {
  CHECK(Prepare() == Error::kNoSuchExtension);
  SUBCASE("where the destination has it") {
    SetUp(kB555, kB555);
    CHECK(WantedFormats() == std::vector{kB555});
    CHECK(capabilities.flags == 0x600);
    CHECK(capabilities.bandHeight == kSide);
  }
  SUBCASE("and where it has not") {
    SetUp(kB555, kL555);
    CHECK(WantedFormats() == std::vector{kB555});
  }
  SUBCASE("but expands indices itself") {
    SetUp(kIndexed8, kArgb);
    CHECK(WantedFormats() == std::vector{kArgb});
  }
  SUBCASE("but not from an extension too short to name it") {
    // Just the first field of the extension, so the record ends before the format.
    const int32_t format = kRawCodecType;
    REQUIRE(AddDescriptionExtension(description.Get(), HandleOf(format), kBlitFormatExtension) == Error::kNone);
    CHECK(Prepare() == Error::kBadParameter);
  }
  SUBCASE("nor for an image without rows") {
    const BlitFormatExtension format = {kRawCodecType, 8};
    REQUIRE(AddDescriptionExtension(description.Get(), HandleOf(format), kBlitFormatExtension) == Error::kNone);
    Image().height = 0;
    CHECK(Prepare() == Error::kBadParameter);
  }
}

TEST_CASE_FIXTURE(Blit, "data sources decide what is drawn of a frame") {
  SetUp(kIndexed8, kIndexed8);
  const Bytes frame(kSide * kSide, 7);
  Bytes overlay(frame.size());
  // The overlay is clear but for the top right corner, so a 9 can show in that one sample.
  overlay[kSide - 1] = 9;
  ImageDescription backDescription = Image();
  backDescription.codecType = kRawCodecType;
  backDescription.dataSize = overlay.size();
  SequenceDataSource back = {
      .type = kBlitBackgroundSource, .data = overlay.data(), .description = HandleOf(backDescription)};
  const auto draw = [&] {
    // Clears the last result, so that a tile which is not drawn reads as 0.
    std::ranges::fill(pixels, 0);
    CHECK(Draw(frame) == Error::kNone);
    return Tiles();
  };

  CHECK(draw() == std::vector{7, 7, 7, 7});
  Add(mask);
  CHECK(draw() == std::vector{0, 7, 7, 0});
  Add(back);
  CHECK(draw() == std::vector{0, 9, 7, 0});
  // The mask now supplies one word, and the bottom row of tiles counts as unmarked.
  mask.dataSize = sizeof marks[0];
  CHECK(draw() == std::vector{0, 9, 0, 0});
  // With a tile size it cannot use the mask is ignored and the whole image is drawn, the overlay
  // included.
  for (const int32_t unusable : {24, 0, -16}) {
    mask.description.Data<BlitMaskDescription>()->tileSize = unusable;
    CHECK(draw() == std::vector{7, 9, 7, 7});
  }

  // One byte short of the 400 that the image needs.
  CHECK(Draw(ByteView(frame).subspan(1)) == Error::kBadParameter);
}

TEST_CASE_FIXTURE(Blit, "a colour, or indices, become the device's values in the marked tiles") {
  SetUp(kIndexed8, kB555);
  TestWorld world(kB555, 1, 1);
  world.MakeCurrent();
  // A frame of six bytes is a single colour, three 16-bit parts with red at full. As kB555 it is
  // 0x7C00, whose first byte is the 0x7C below.
  const Bytes red = {0xFF, 0xFF, 0, 0, 0, 0};

  CHECK(Draw(red) == Error::kNone);
  // Without a mask a colour draws nothing.
  CHECK(Tiles() == std::vector{0, 0, 0, 0});
  Add(mask);
  CHECK(Draw(red) == Error::kNone);
  CHECK(Tiles() == std::vector{0, 0x7C, 0x7C, 0});
  // Full-size data is read as indices again. Index 0 becomes 0x7FFF, so its first byte is 0x7F.
  const Bytes white(kSide * kSide, 0);
  CHECK(Draw(white) == Error::kNone);
  CHECK(Tiles() == std::vector{0, 0x7F, 0x7F, 0});
}

}  // namespace
}  // namespace hvml
