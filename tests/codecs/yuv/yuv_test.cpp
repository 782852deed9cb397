#include "codecs/test_canvas.h"
#include "codecs/yuv/converters.h"
#include "codecs/yuv/rows.h"
#include "harness/test.h"

namespace hvml::codecs::yuv {
namespace {

using enum PixelFormat;

TEST_CASE("pairs of pixels encode to full-range luma and signed chroma, and decode again") {
  const Bytes pixels = {0, 0, 0, 0, 0, 255, 255, 255, 0, 128, 128, 128, 0, 128, 128, 128, 0, 255, 0, 0};
  Bytes row(RowBytesOf(5));
  EncodeRow(pixels.data(), 5, row.data());
  CHECK(row == Bytes{0, 0, 255, 0, 128, 0, 128, 0, 76, 0xD5, 76, 0x7F});

  const LumaGamma squared = LumaGammaOf(2 * kFixedOne);
  Bytes decoded(8);
  DecodeRow(row.data(), 3, 5, {kArgb, &squared}, decoded.data());
  CHECK(decoded == Bytes{0, 128, 128, 128, 0, 254, 0, 0});
  DecodeRow(row.data(), 0, 3, {kGray8, &squared}, decoded.data());
  CHECK(Bytes(&decoded[0], &decoded[3]) == Bytes{255, 0, 255 - 64});

  // On 8 bits, a left pixel takes byte 1 of its colour's cell and a right pixel byte 3, on every row.
  std::vector<uint32_t> cells(kIndexTableEntries);
  cells[0] = 0x03020100;
  cells[0x7FFF >> 1] = 0x13121110;
  DecodeRow(row.data(), 0, 4, {kIndexed8, &squared, cells.data()}, decoded.data());
  CHECK(Bytes(&decoded[0], &decoded[4]) == Bytes{0x01, 0x13, 0, 0});
}

Bytes Converted(const Bytes& frame, int width, TestCanvas canvas, Fixed scale = kFixedOne, int gamma = 256) {
  const Ramp ramp = canvas.format == kGray8 ? Ramp::OfGray(gamma) : Ramp::OfIntensity(gamma);
  const int rows = frame.size() / RowBytesOf(width);
  Convert({frame.data(), width, rows, Axis::For(scale, width, 0, width, kFixedOne * 3 / 2),
           Axis::For(kFixedOne, rows, 0, rows, kFixedOne), canvas.bounds, canvas.format, &ramp},
          canvas.Whole());
  return canvas.bytes;
}

TEST_CASE("the converters give each format its pixels, mirrored, scaled and corrected for gamma") {
  const Bytes red = {76, 0xD5, 76, 0x7F}, steps = {0, 0, 80, 0, 160, 0, 240, 0};
  CHECK(Converted(red, 1, {kArgb, 1, 1}) == Bytes{0, 254, 0, 0});
  CHECK(Converted(red, 1, {kAbgr, 1, 1}) == Bytes{0, 0, 0, 254});
  CHECK(Converted(red, 1, {kB555, 1, 1}) == Bytes{0x7C, 0});
  CHECK(Converted({255, 0, 255, 0}, 1, {kL565, 1, 1}) == Bytes{0xFF, 0xFF});

  // Grey index 0 is white. Beyond the frame's last row, that row stands in.
  CHECK(Converted(steps, 4, {kGray8, 4, 2}, -kFixedOne) == Bytes{15, 95, 175, 255, 15, 95, 175, 255});
  CHECK(Converted(steps, 4, {kGray8, 8, 1}, 2 * kFixedOne) == Bytes{255, 215, 175, 175, 135, 95, 95, 55});
  CHECK(Converted({128, 0, 128, 0}, 1, {kBgra, 1, 1}, kFixedOne, 512) == Bytes{64, 64, 64, 0});
  CHECK(Converted({128, 0, 128, 0}, 1, {kBgra, 1, 1}, kFixedOne, -256) == Bytes{255, 255, 255, 0});
}

TEST_CASE("only rows long enough for groups are dithered") {
  const Bytes grey = {100, 0, 100, 0};
  for (const int width : {4, 6}) {
    const Bytes pixels = Converted(grey, 2, {kBgra, width, 2});
    CHECK(Bytes{pixels[0], pixels[4], pixels[4 * width], pixels[4 * width + 4]} ==
          Bytes{100, 100, uint8_t(width == 4 ? 100 : 99), 100});
  }
}

}  // namespace
}  // namespace hvml::codecs::yuv
