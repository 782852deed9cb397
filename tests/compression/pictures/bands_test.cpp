// Images in pictures that are too large for the memory at hand: placed pixels drawn in bands of rows, and compressed
// data brought to their codec through a buffer smaller than they are.
#include <random>

#include "compression/pictures/paper.h"
#include "core/memory/memory.h"
#include "hvml/geometry.h"
#include "hvml/image_compression.h"
#include "hvml/matrix.h"
#include "hvml/picture_compression.h"

namespace hvml {
namespace {

/// Refuses every block larger than `bytes` until the end of the scope.
class [[nodiscard]] LimitedBlocks : Pinned {
 public:
  explicit LimitedBlocks(int32_t bytes) { memory::LimitBlockSize(bytes); }
  ~LimitedBlocks() { memory::LimitBlockSize(INT32_MAX); }
};

/// The picture's pixels, played within a limit, and the imaging error that it leaves.
std::pair<std::vector<uint32_t>, Error> PlayedWithin(PictureHandle picture, const Rect& box, int32_t limit) {
  Paper paper(box);
  {
    const LimitedBlocks limited(limit);
    PlayPicture(picture, &box);
  }
  return {paper.Colors(), GetImagingError()};
}

uint32_t Noise(int, int) {
  static std::minstd_rand random(7);
  return random() & kRgbBits;
}

// Placed pixels: 1,024 by 40 in 32 bits, so that a row has 4 KB and the whole image 160 KB.
constexpr Rect kImage = RectOfSize(1024, 40);
constexpr Rect kDoubleImage = RectOfSize(2048, 80);
constexpr int32_t kRowBytes = 4096;

TEST_CASE_FIXTURE(
    Started, "placed pixels that cannot be held whole are drawn in bands, and without room for a row answer -108") {
  TestWorld pixels(PixelFormat::kArgb, kImage);
  pixels.Paint(Noise);
  // A matte is stretched onto the source a little differently in each band, so this one is the same down every column.
  TestWorld matte(PixelFormat::kArgb, kImage);
  matte.Paint([](int h, int) { return h / 8 % 3 ? kRgbBits : 0; });
  const TestRegion mask{RectOf(3, 0, 37, 800), RectOf(11, 600, 70, 2048)};
  TransformMatrix3x3 matrix;
  ResetAndMapRect(&matrix, &kImage, &kDoubleImage);
  const PictureHandle picture = Recorded(
      [&] {
        CHECK(DrawCompressedPixelsEntry(&pixels.Map(), &kImage, &matrix, kModeCopy, mask, &matte.Map(), nullptr, 0) ==
              Error::kNone);
      },
      kDoubleImage);
  REQUIRE(TextOf(picture).find("\x82\x01") != std::string_view::npos);

  const std::vector<uint32_t> whole = Played(picture, kDoubleImage);
  Paper blank(kDoubleImage);
  CHECK(whole != blank.Colors());

  // Bands of 20, 5 and 2 rows: the codec that draws the matte needs more than one row of memory for itself.
  for (const int32_t limit : {40 * kRowBytes - 1, 7 * kRowBytes, 2 * kRowBytes}) {
    CAPTURE(limit);
    const auto [banded, error] = PlayedWithin(picture, kDoubleImage, limit);
    CHECK(error == Error::kNone);
    CHECK(banded == whole);
  }
  const auto [nothing, error] = PlayedWithin(picture, kDoubleImage, kRowBytes / 2);
  CHECK(error == Error::kOutOfMemory);
  CHECK(nothing == blank.Colors());
  CHECK(Played(picture, kDoubleImage) == whole);
  ReleaseHandle(picture);
}

}  // namespace
}  // namespace hvml
