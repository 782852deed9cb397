#include <random>
#include <vector>

#include "harness/test.h"
#include "imaging/text/bit_image.h"

namespace hvml::imaging {
namespace {

constexpr Rect kBounds = {0, 0, 14, 96};
constexpr int kRowBytes = BitImage::RowBytesFor(kBounds.right);

struct Bits {
  BitImage Image() { return {bytes.data(), kRowBytes, kBounds}; }
  bool At(int h, int v) const {
    return Contains(kBounds, PointAt(h, v)) && (bytes[v * kRowBytes + h / 8] & 0x80 >> h % 8);
  }
  bool AnyIn(int top, int left, int bottom, int right) const {
    bool any = false;
    for (int v = top; v <= bottom; ++v) {
      for (int h = left; h <= right; ++h) any |= At(h, v);
    }
    return any;
  }
  int Mismatches(auto expected) const {
    int wrong = 0;
    for (int v = 0; v < kBounds.bottom; ++v) {
      for (int h = 0; h < kBounds.right; ++h) wrong += At(h, v) != expected(h, v);
    }
    return wrong;
  }

  std::vector<uint8_t> bytes = std::vector<uint8_t>(kRowBytes * kBounds.bottom);
};

TEST_CASE("every style effect agrees with its definition, across the words of a row") {
  std::mt19937 random(1);
  for (int round = 0; round < 100; ++round) {
    Bits plain;
    for (uint8_t& byte : plain.bytes) byte = random() & random() & random() & random();
    const int amount = round % 4;

    Bits bold = plain;
    SmearRight(bold.Image(), amount);
    CHECK(bold.Mismatches([&](int h, int v) { return plain.AnyIn(v, h - amount, v, h); }) == 0);

    Bits italic = plain;
    ShearItalic(italic.Image(), 10, round);
    CHECK(italic.Mismatches([&](int h, int v) {
      return plain.At(v < 10 ? h - (10 - v) * round / 16 : h + (v - 9) * round / 16, v);
    }) == 0);

    Bits underlined = plain;
    const int row = round % kBounds.bottom;
    UnderlineRow(underlined.Image(), row);
    CHECK(underlined.Mismatches([&](int h, int v) {
      return plain.At(h, v) || (v == row && !plain.AnyIn(v - 1, h - 1, v + 1, h + 1));
    }) == 0);

    Bits shadowed;
    ShadowRun(plain.Image(), shadowed.Image(), amount);
    CHECK(shadowed.Mismatches([&](int h, int v) {
      return plain.AnyIn(v - amount - 1, h - amount - 1, v, h) && !plain.At(h - 1, v - 1);
    }) == 0);
  }
}

}  // namespace
}  // namespace hvml::imaging
