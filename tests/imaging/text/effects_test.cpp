/*
 * Checks the text style effects and the widening of one-bit blocks against slow models that work
 * pixel by pixel. Random images are changed in place, or into a second image for the shadow, and
 * the result is compared with a definition evaluated on the untouched original. The block test
 * reads the widened units back from memory and also sees that the bytes past the result keep their
 * fill. The random generators have fixed seeds, so a failure repeats.
 */
#include <algorithm>
#include <array>
#include <cstring>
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
    // Pixels outside the bounds read as clear, so the models below may look past an edge. The
    // leftmost pixel is the top bit of its byte: h = 10 tests byte 1 with 0x80 >> 2 = 0x20.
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
    // Four draws combined by AND set a bit once in 16 on average, which leaves gaps that smears
    // and underlines can show in.
    for (uint8_t& byte : plain.bytes) byte = random() & random() & random() & random();
    const int amount = round % 4;

    Bits bold = plain;
    SmearRight(bold.Image(), amount);
    CHECK(bold.Mismatches([&](int h, int v) { return plain.AnyIn(v, h - amount, v, h); }) == 0);

    Bits italic = plain;
    ShearItalic(italic.Image(), 10, round);
    CHECK(italic.Mismatches([&](int h, int v) {
      // The baseline lies under row 9. In round 16, row 0 moves right by 10 and row 9 by 1, while
      // row 10 moves left by 1.
      return plain.At(v < 10 ? h - (10 - v) * round / 16 : h + (v - 9) * round / 16, v);
    }) == 0);

    Bits underlined = plain;
    const int row = round % kBounds.bottom;
    UnderlineRow(underlined.Image(), row);
    CHECK(underlined.Mismatches([&](int h, int v) {
      // The line keeps clear of ink: a pixel is added only where neither it nor its eight
      // neighbours were set.
      return plain.At(h, v) || (v == row && !plain.AnyIn(v - 1, h - 1, v + 1, h + 1));
    }) == 0);

    Bits shadowed;
    ShadowRun(plain.Image(), shadowed.Image(), amount);
    CHECK(shadowed.Mismatches([&](int h, int v) {
      // With amount 1, a lone dot becomes a 3 by 3 square with its middle cut out.
      return plain.AnyIn(v - amount - 1, h - amount - 1, v, h) && !plain.At(h - 1, v - 1);
    }) == 0);
  }
}

TEST_CASE("a one-bit block widens to every depth, the leftmost pixel in the highest bits") {
  CHECK(kBitsToTwoBits[0x81] == 0xC003);
  CHECK(kBitsToFourBits[0x81] == 0xF000000F);
  CHECK(kNibbleToBytes[0x9] == 0xFF0000FF);

  std::mt19937 random(2);
  std::array<uint8_t, kBlockBytes> block;
  for (uint8_t& byte : block) byte = random();
  const auto isSet = [&](int pixel) { return (block[pixel / 8] >> (7 - pixel % 8) & 1) != 0; };

  // Units of `unitBits` read back as host numbers, each holding its pixels from the highest bits down.
  const struct {
    int depth;
    int unitBits;
    bool invert;
    uint32_t setValue, clearValue;
  } cases[] = {
      {1, 8, false, 1, 0},          {2, 16, false, 3, 0},         {4, 32, false, 0xF, 0},
      {8, 32, false, 0xFF, 0},      {16, 16, false, 0, 0x7FFF},   {16, 16, true, 0x7FFF, 0},
      {24, 32, false, 0, 0xFFFFFF}, {32, 32, false, 0, 0xFFFFFF}, {32, 32, true, 0xFFFFFF, 0},
  };
  for (const auto& c : cases) {
    CAPTURE(c.depth);
    CAPTURE(c.invert);
    std::vector<uint8_t> out(kBlockSide * kBlockSide * 4, 0xA5);
    ExpandOneBitBlock(block.data(), out.data(), c.depth, c.invert);
    const int pixelBits = c.depth == 24 ? 32 : c.depth;  // in the low bits of its unit
    const int perUnit = c.unitBits / pixelBits;
    int wrong = 0;
    for (int pixel = 0; pixel < kBlockSide * kBlockSide; ++pixel) {
      uint32_t unit = 0;
      // Copying one or two bytes into a zeroed 32-bit number gives their value only on a
      // little-endian host.
      std::memcpy(&unit, &out[pixel / perUnit * c.unitBits / 8], c.unitBits / 8);
      const int shift = c.unitBits - (pixel % perUnit + 1) * pixelBits;
      // The mask is made in 64 bits because a 32-bit one cannot be shifted by 32.
      const uint32_t value = unit >> shift & ((uint64_t{1} << pixelBits) - 1);
      wrong += value != (isSet(pixel) ? c.setValue : c.clearValue);
    }
    CHECK(wrong == 0);
    const size_t written = kBlockSide * kBlockSide * pixelBits / 8;
    CHECK(std::all_of(out.begin() + written, out.end(), [](uint8_t byte) { return byte == 0xA5; }));
  }

  std::vector<uint8_t> untouched(64, 0xA5);
  // A depth that is not handled must write nothing.
  ExpandOneBitBlock(block.data(), untouched.data(), 3, false);
  CHECK(std::ranges::count(untouched, 0xA5) == 64);
}

}  // namespace
}  // namespace hvml::imaging
