/*
 * Converts between kArgb pixels and packed pairs by arithmetic, a row at a time, keeping no state
 * between calls. EncodeRow weighs two pixels at once, because each pair stores one U and one V for
 * both. DecodeRow works the other way for a span of the row: `x` counts from the row's start to
 * find the samples, while output is placed from `first`. For grey and indexed output it reads luma
 * through a table such as LumaGammaOf makes.
 */
#include "codecs/yuv/rows.h"

#include <algorithm>

#include "codecs/yuv/tables.h"

namespace hvml::codecs::yuv {
namespace {

using Argb32 = Pixels<PixelFormat::kArgb>;

/// A pixel's share of each component, as 8.8.
struct Components {
  // Each product drops its fraction before the sum. White gives y = 19512 + 38292 + 7467 = 65271,
  // which Luma rounds to 255, so luma cannot overflow its byte.
  explicit Components(uint32_t pixel) {
    const int red = RedOf(pixel), green = GreenOf(pixel), blue = BlueOf(pixel);
    y = (19589 * red >> 8) + (38443 * green >> 8) + (7497 * blue >> 8);
    u = (-11061 * red >> 8) + (-21712 * green >> 8) + 128 * blue;
    v = 128 * red + (-27440 * green >> 8) + (-5328 * blue >> 8);
  }

  uint8_t Luma() const { return static_cast<uint8_t>((y + 128) >> 8); }

  int y, u, v;
};

uint8_t MeanChroma(int left, int right) {
  // One shift by 9 both halves the sum and drops the 8.8 fraction; 256 rounds it. Two pure blue
  // pixels have u = 32640 each, which gives 128 and is clamped to 127, as a signed byte would wrap
  // to -128.
  return static_cast<uint8_t>(std::clamp((left + right + 256) >> 9, -128, 127));
}

constexpr int Rounded(int fixed) { return (fixed + 0x8000) >> 16; }
constexpr uint32_t Channel(int value) { return std::clamp(value, 0, 255); }

}  // namespace

void EncodeRow(const uint8_t* pixels, int width, uint8_t* row) {
  for (int x = 0; x < width; x += 2) {
    const Components left(Argb32::Load(pixels, x)), right(Argb32::Load(pixels, std::min(x + 1, width - 1)));
    for (const uint8_t byte : {left.Luma(), MeanChroma(left.u, right.u), right.Luma(), MeanChroma(left.v, right.v)})
      *row++ = byte;
  }
}

LumaGamma LumaGammaOf(Fixed gamma) {
  LumaGamma table;
  for (int i = 0; i < 256; ++i) table[i] = ToByte(255 * Power(i / 255.0, gamma / 65536.0));
  return table;
}

void DecodeRow(const uint8_t* row, int first, int end, const RowDecoding& decoding, uint8_t* pixels) {
  const auto forEachPixel = [&](auto put) {
    for (int x = first; x < end; ++x) {
      // Pixels 6 and 7 share the four bytes from 12: luma at 12 and 14, U at 13, V at 15.
      const uint8_t* pair = row + x / 2 * 4;
      put(x, row[2 * x], static_cast<int8_t>(pair[1]), static_cast<int8_t>(pair[3]));
    }
  };
  // Bound whatever the format, so `decoding.gamma` must point to a table even for kArgb.
  const LumaGamma& gamma = *decoding.gamma;

  if (decoding.format == PixelFormat::kGray8) {
    forEachPixel([&](int x, int y, int, int) { pixels[x - first] = 255 - gamma[y]; });
  } else if (decoding.format == PixelFormat::kIndexed8) {
    forEachPixel([&](int x, int luma, int u, int v) {
      const int y = gamma[luma];
      // Green rounds its two terms as one sum here, but separately for kArgb, so the results can
      // differ by one: u = 1, v = 2 takes off 2 here and 1 there.
      const uint32_t color = Argb(0, Channel(y + Rounded(91881 * v)), Channel(y + Rounded(-22525 * u - 46812 * v)),
                                  Channel(y + Rounded(115999 * u)));
      // Of the cell's four, the two of the dither's odd phase: a row is converted by itself, as the first of a run.
      pixels[x - first] = static_cast<uint8_t>(decoding.cells[ArgbTo555(color) >> 1] >> 8 * (x % 2 * 2 + 1));
    });
  } else {
    forEachPixel([&](int x, int y, int u, int v) {
      Argb32::Store(pixels, x - first,
                    Argb(0, Channel(y + Rounded(91881 * v)), Channel(y - Rounded(22525 * u) - Rounded(46812 * v)),
                         Channel(y + Rounded(115999 * u))));
    });
  }
}

}  // namespace hvml::codecs::yuv
