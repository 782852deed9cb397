// Images in pictures that are too large for the memory at hand: placed pixels drawn in bands of rows, and compressed
// data brought to their codec through a buffer smaller than they are.
#include <random>

#include "compression/pictures/paper.h"
#include "core/memory/memory.h"
#include "hvml/geometry.h"
#include "hvml/image_compression.h"
#include "hvml/matrix.h"
#include "hvml/picture_compression.h"
#include "hvml/shapes.h"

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
  // The matte changes down the rows too, so that a band drawn with another band's matte rows would show it.
  TestWorld matte(PixelFormat::kArgb, kImage);
  matte.Paint([](int h, int v) { return (h / 8 + v / 3) % 3 ? kRgbBits : 0; });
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

/// Serves a picture file from memory, as a host's routine would.
struct ServedFile {
  std::string bytes;
  size_t position = 0;

  static Error Serve(const uint8_t** data, int32_t count, void* self) {
    auto& file = *static_cast<ServedFile*>(self);
    if (file.position + count > file.bytes.size()) return Error::kEndOfFile;
    if (data) *data = reinterpret_cast<const uint8_t*>(file.bytes.data()) + file.position;
    file.position += count;
    return Error::kNone;
  }
};

TEST_CASE_FIXTURE(Started,
                  "compressed data larger than the buffer that memory allows are read as the codec needs them") {
  constexpr Rect kNoise = RectOfSize(256, 128);
  constexpr Rect kDoubleNoise = RectOfSize(512, 256);
  constexpr int32_t kSmallestBuffer = 32768;
  TestWorld pixels(PixelFormat::kArgb, kNoise);
  pixels.Paint(Noise);
  int32_t largest = 0;
  REQUIRE(QueryMaxCompressedSize(pixels.port->pixelMap, &kNoise, 0, kQualityLossless, "rle "_cc, kFirstCodec,
                                 &largest) == Error::kNone);
  std::vector<uint8_t> data(largest);
  const ImageDescriptionHandle description = AllocateClearedHandle(sizeof(ImageDescription)).As<ImageDescription>();
  REQUIRE(CompressImageDataFull(pixels.port->pixelMap, &kNoise, 0, kQualityLossless, "rle "_cc, kFirstCodec, nullptr, 0,
                                0, nullptr, nullptr, description, data.data()) == Error::kNone);
  REQUIRE((*description)->dataSize > 2 * kSmallestBuffer);

  const TestRegion mask{RectOf(0, 0, 70, 100), RectOf(30, 60, 128, 256)};
  const PictureHandle picture = Recorded(
      [&] {
        CHECK(DecompressImageDataFull(data.data(), description, pixels.port->pixelMap, &kNoise, nullptr, kModeCopy,
                                      mask, nullptr, nullptr, kQualityNormal, kFirstCodec, 0, nullptr,
                                      nullptr) == Error::kNone);
      },
      kNoise);
  const std::vector<uint32_t> whole = Played(picture, kDoubleNoise);
  Paper blank(kDoubleNoise);
  CHECK(whole != blank.Colors());

  const auto [streamed, error] = PlayedWithin(picture, kDoubleNoise, kSmallestBuffer + 100);
  CHECK(error == Error::kNone);
  CHECK(streamed == whole);

  // A host's routine serves the picture, and the data come through it piece by piece.
  ServedFile served = {std::string(512, 0) + std::string(TextOf(picture))};
  const DataLoadingRecord client = {ServedFile::Serve, &served};
  Paper fromFile(kDoubleNoise);
  {
    const LimitedBlocks limited(kSmallestBuffer + 100);
    CHECK(DrawPictureFileCore(nullptr, 0, &kDoubleNoise, kDitherAsRecorded, nullptr, &client) == Error::kNone);
  }
  CHECK(fromFile.Colors() == whole);

  const auto [nothing, shortError] = PlayedWithin(picture, kDoubleNoise, kSmallestBuffer - 1);
  CHECK(shortError == Error::kOutOfMemory);
  CHECK(nothing == blank.Colors());
  ReleaseHandle(description);
  ReleaseHandle(picture);
}

}  // namespace
}  // namespace hvml
