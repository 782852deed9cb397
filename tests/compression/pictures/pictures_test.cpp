// Compressed images drawn into ports, recorded in pictures and played from them.
#include "hvml/pictures.h"

#include "harness/worlds.h"
#include "hvml/bit_transfer.h"
#include "hvml/matrix.h"
#include "hvml/picture_compression.h"

namespace hvml {
namespace {

constexpr Rect kBox = RectOfSize(16, 12);
constexpr Rect kDoubleBox = RectOfSize(32, 24);
constexpr uint32_t kPaperColor = 0x808080;

uint32_t ColorAt(int h, int v) { return h * 0x100000 + v * 0x1400 + 0x40; }

struct Paper : TestWorld {
  explicit Paper(const Rect& bounds = kBox) : TestWorld(PixelFormat::kArgb, bounds) {
    Fill(kPaperColor);
    MakeCurrent();
  }

  std::vector<uint32_t> Colors() const {
    std::vector<uint32_t> colors;
    for (int v = 0; v < Bounds().bottom; ++v) {
      for (int h = 0; h < Bounds().right; ++h) colors.push_back(Rgb(h, v));
    }
    return colors;
  }
};

struct Sample {
  explicit Sample(FourCc codecType = "rle "_cc) {
    pixels.Paint(ColorAt);
    REQUIRE(CompressImageData(pixels.port->pixelMap, &kBox, kQualityLossless, codecType, description, data.data()) == Error::kNone);
  }
  ~Sample() { ReleaseHandle(description); }

  Error Draw(const Rect& to, RegionHandle mask = nullptr, PixelMapHandle matte = nullptr) const {
    TransformMatrix3x3 matrix;
    ResetAndMapRect(&matrix, &kBox, &to);
    return DecompressImageDataFull(data.data(), description, pixels.port->pixelMap, &kBox, &matrix, kModeCopy, mask, matte, nullptr, kQualityNormal, kFirstCodec, 0, nullptr, nullptr);
  }

  Paper pixels;
  ImageDescriptionHandle description = AllocateClearedHandle(sizeof(ImageDescription)).As<ImageDescription>();
  std::vector<uint8_t> data = std::vector<uint8_t>(8192);
};

template <typename Drawing>
PictureHandle Recorded(Drawing draw) {
  Paper paper;
  ClipPortToRect(&kBox);
  const PictureHandle picture = StartPictureV1(&kBox);
  draw();
  FinishPictureRecording();
  CHECK(paper.Rgb(1, 1) == kPaperColor);
  return picture;
}

std::vector<uint32_t> Played(PictureHandle picture, const Rect& box = kBox) {
  Paper paper(box);
  PlayPicture(picture, &box);
  CHECK(GetImagingError() == Error::kNone);
  return paper.Colors();
}

std::string_view TextOf(PictureHandle picture) {
  return {reinterpret_cast<const char*>(*picture), static_cast<size_t>(HandleLogicalSize(picture))};
}

TEST_CASE_FIXTURE(Started, "a compressed image draws its pixels, directly and from a picture") {
  for (const FourCc codecType : {kRawCodecType, "rle "_cc}) {
    const Sample sample(codecType);
    Paper direct;
    CHECK(sample.Draw(kBox) == Error::kNone);
    CHECK(direct.Colors() == sample.pixels.Colors());
    CHECK(Played(Recorded([&] { CHECK(sample.Draw(kBox) == Error::kNone); })) == sample.pixels.Colors());
  }
}

TEST_CASE_FIXTURE(Started, "a picture keeps the mask and the matte of an image, and scales them with it") {
  const Sample sample;
  TestWorld matte(PixelFormat::kArgb, kBox);
  matte.Paint([](int h, int) { return h < 8 ? 0 : kRgbBits; });

  Paper direct(kDoubleBox);
  REQUIRE(sample.Draw(kDoubleBox, TestRegion{RectOf(0, 0, 8, 32), RectOf(8, 0, 16, 8)}, matte.port->pixelMap) == Error::kNone);
  CHECK(direct.Rgb(4, 4) == ColorAt(2, 2));
  CHECK(direct.Rgb(24, 4) == kPaperColor);
  CHECK(direct.Rgb(12, 12) == kPaperColor);

  const TestRegion mask{RectOf(0, 0, 4, 16), RectOf(4, 0, 8, 4)};
  const PictureHandle picture = Recorded([&] { CHECK(sample.Draw(kBox, mask, matte.port->pixelMap) == Error::kNone); });
  CHECK(Played(picture, kDoubleBox) == direct.Colors());
}

TEST_CASE_FIXTURE(Started, "plain pixels turn with their matrix, directly and from a picture") {
  const Sample sample;
  TransformMatrix3x3 matrix;
  ResetToIdentity(&matrix);
  ComposeRotation(&matrix, 90 * kFixedOne, 6 * kFixedOne, 6 * kFixedOne);
  const auto draw = [&] {
    CHECK(DrawCompressedPixelsEntry(&sample.pixels.Map(), &kBox, &matrix, kModeCopy, nullptr, nullptr, nullptr, 0) == Error::kNone);
  };

  Paper direct;
  draw();
  CHECK(direct.Rgb(9, 3) == ColorAt(3, 2));
  CHECK(Played(Recorded(draw)) == direct.Colors());
}

TEST_CASE_FIXTURE(Started, "a classic port gets the image in one bit") {
  const Sample sample;
  uint8_t bits[12][4] = {};
  DrawingPort port;
  OpenDrawingPort(&port);
  const BitMapRecord map = {bits[0], sizeof bits[0], kBox};
  SetPortBitMap(&map);

  CHECK(sample.Draw(kBox) == Error::kNone);
  CHECK((bits[0][0] & 0x80) != 0);
  CHECK(bits[11][1] != 0xFF);
  SetCurrentWorld(sample.pixels.port, nullptr);
  CloseDrawingPort(&port);
}

TEST_CASE_FIXTURE(Started, "a picture without its codec, or cut short anywhere, answers an error") {
  const Sample sample;
  const PictureHandle picture = Recorded([&] { sample.Draw(kBox); });
  Paper paper;

  Handle(picture).Data()[TextOf(picture).find("rle ")] = '?';
  PlayPicture(picture, &kBox);
  CHECK(GetImagingError() == Error::kNoCodec);

  for (int32_t size = HandleLogicalSize(picture) - 1; size > 10; size -= 7) {
    ResizeHandle(picture, size);
    PlayPicture(picture, &kBox);
    CHECK(GetImagingError() == Error::kBadParameter);
  }
}

}  // namespace
}  // namespace hvml
