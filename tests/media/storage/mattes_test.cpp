// What a matte's codec is handed when the matte is made from a compressed image.
#include <string>

#include "harness/handle_bytes.h"
#include "harness/stand_ins.h"
#include "hvml/codecs.h"
#include "hvml/image_description.h"
#include "hvml/movie_layout.h"
#include "media/storage/fixture.h"

namespace hvml {
namespace {

/// Draws nothing, and remembers the size of each frame that it is given.
struct SizeLoggingCodec : StandIn<SizeLoggingCodec> {
  static constexpr FourCc kType = "szlg"_cc;
  SizeLoggingCodec() : StandIn(kDecompressorType, kType) {}

  static Error Describe(CodecInfoRecord* info) {
    *info = {.decompressSpeed = 100};
    return Error::kNone;
  }
  // Asks for 32-bit pixels, the depth that the description below declares.
  static Error Prepare(DecompressParams* params) {
    *params->capabilities = {.wantedDepth = 32};
    return Error::kNone;
  }
  // The space after each number keeps calls apart: two bands of 40 bytes would read "40 40 " and
  // fail the comparison.
  Error Band(DecompressParams* params) {
    sizes += std::to_string(params->dataSize) + ' ';
    return Error::kNone;
  }

  static constexpr ComponentRow<SizeLoggingCodec> kRows[] = {
      Serves<ComponentOpen, &SizeLoggingCodec::Open>,     Answers<ComponentClose, 0>,
      Serves<DescribeCodec, &SizeLoggingCodec::Describe>, Serves<PrepareDecompress, &SizeLoggingCodec::Prepare>,
      Serves<DecompressBand, &SizeLoggingCodec::Band>,
  };

  std::string sizes;
};

/// A 4 x 2 image of direct colour, in host order, that claims `dataSize` bytes.
OwnedHandleTo<ImageDescription> DescriptionClaiming(uint32_t dataSize) {
  OwnedHandleTo<ImageDescription> description(AllocateRecordHandle<ImageDescription>());
  REQUIRE(description);
  **description.Get() = {.descriptionSize = sizeof(ImageDescription),
                         .codecType = SizeLoggingCodec::kType,
                         .width = 4,
                         .height = 2,
                         .horizontalResolution = 72 * kFixedOne,
                         .verticalResolution = 72 * kFixedOne,
                         .dataSize = dataSize,
                         .frameCount = 1,
                         .depth = 32,
                         .colorTableId = kNoColorTableId};
  return description;
}

// The codec gets the smaller of the claim and the handle's size, so 4000 becomes 40 and 30 stays
// 30, though 4 x 2 pixels of 4 bytes need 32. A claim of 0 means that the size is not known, and
// the handle's 40 is used. An empty handle is refused before the codec is asked to draw, hence the
// empty log.
TEST_CASE_FIXTURE(PlainMovies, "a matte's codec is handed no more bytes than the data's handle holds") {
  struct Case {
    uint32_t claimed;
    int held;
    Error answer;
    std::string sizes;
  };
  for (const Case& test : {Case{40, 40, kOk, "40 "},
                           {4000, 40, kOk, "40 "},
                           {30, 40, kOk, "30 "},
                           {0, 40, kOk, "40 "},
                           {40, 0, Error::kBadParameter, ""}}) {
    CAPTURE(test.claimed);
    CAPTURE(test.held);
    // Made anew for each case, so the log starts empty and holds this case's calls alone.
    SizeLoggingCodec codec;
    const OwnedHandleTo<ImageDescription> description = DescriptionClaiming(test.claimed);
    const OwnedHandle data(HandleOf(Pattern(0, test.held)));
    PixelMapHandle matte = nullptr;
    CHECK(MakeMatteFromImage(&matte, description.Get(), data.Get()) == test.answer);
    CHECK(codec.sizes == test.sizes);
    // A matte comes back exactly when the call succeeds; after a failure the pointer is still null
    // and there is nothing to dispose of.
    CHECK(bool(matte) == (test.answer == kOk));
    if (matte) {
      // A Rect runs top, left, bottom, right, so an image 4 wide and 2 high ends at 2, 4.
      CHECK((*matte)->bounds == Rect{0, 0, 2, 4});
      DisposeMatte(matte);
    }
    // The description is the caller's, and keeps what it claimed.
    CHECK((*description.Get())->dataSize == test.claimed);
  }
}

}  // namespace
}  // namespace hvml
