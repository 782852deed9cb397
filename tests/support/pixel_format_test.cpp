/*
 * Checks how pixel formats lay out a 32-bit unit, whose first pixel sits in the highest bits
 * whatever the byte order in memory. The same bytes are handled as a whole unit and pixel by
 * pixel, and both ways must agree. The unit of kL565 holds five-bit channels: its green 17 is
 * stored as the six bits 35, the top bit repeated at the bottom, and loads as 17 again.
 */
#include "support/pixel_format.h"

#include <array>

#include "harness/test.h"

namespace hvml {
namespace {

using enum PixelFormat;
using Bytes = std::array<uint8_t, 4>;

TEST_CASE("every format stores a unit in its own byte order, and pixel by pixel alike") {
  const struct {
    PixelFormat format;
    uint32_t unit;
    Bytes bytes;
  } cases[] = {
      {kIndexed1, 0x81422418, {0x81, 0x42, 0x24, 0x18}},
      {kIndexed2, 0x1BE40312, {0x1B, 0xE4, 0x03, 0x12}},
      {kIndexed4, 0x12345678, {0x12, 0x34, 0x56, 0x78}},
      {kIndexed8, 0x01020304, {1, 2, 3, 4}},
      {kB555, 0x81020304, {0x81, 2, 3, 4}},
      {kL555, 0x81020304, {2, 0x81, 4, 3}},
      {kL565, 0x7FFF0220, {0xFF, 0xFF, 0x60, 0x04}},
      {kRgb, 0x00020304, {2, 3, 4, 0}},
      {kBgr, 0x00020304, {4, 3, 2, 0}},
      {kArgb, 0x01020304, {1, 2, 3, 4}},
      {kBgra, 0x01020304, {4, 3, 2, 1}},
      {kAbgr, 0x01020304, {1, 4, 3, 2}},
      {kRgba, 0x01020304, {2, 3, 4, 1}},
  };
  for (const auto& c : cases) {
    CAPTURE(c.format);
    const bool known = WithFormat(kDrawableFormats, c.format, [&]<PixelFormat kFormat> {
      using P = Pixels<kFormat>;
      Bytes whole{}, piecewise{};
      P::StoreUnit(whole.data(), c.unit);
      CHECK(whole == c.bytes);
      CHECK(P::LoadUnit(c.bytes.data()) == c.unit);

      uint64_t gathered = 0;
      for (int x = 0; x < 32 / P::kDepth; ++x) {
        // Pixels are joined from the highest bits down. The sum has 64 bits because shifting a
        // 32-bit value by a depth of 32 would be undefined.
        gathered = gathered << P::kDepth | P::Load(c.bytes.data(), x);
        P::Store(piecewise.data(), x, P::Load(c.bytes.data(), x));
      }
      CHECK(gathered == c.unit);
      CHECK(piecewise == c.bytes);
      return true;
    });
    // The body returns true, so this fails for a format that is not in the list, whose checks
    // would otherwise be skipped unnoticed.
    CHECK(known);
  }
  CHECK_FALSE(WithFormat(kDirectFormats, kGray8, []<PixelFormat> { return true; }));
}

TEST_CASE("five-bit channels widen to the full range and narrow back") {
  // Widening repeats the top bits below: 16 becomes 128 + 4 = 132, and 31 reaches 255.
  CHECK(Rgb555ToArgb(Rgb555(31, 16, 1)) == Argb(0, 255, 132, 8));
  // Narrowing drops the low three bits without rounding, so 135 gives 16 and 15 gives 1.
  CHECK(ArgbTo555(Argb(255, 255, 135, 15)) == Rgb555(31, 16, 1));
  // A component widened to sixteen bits repeats its own bits below it.
  CHECK(WidenComponent<5>(31) == 0xFFFF);
  // 10000 repeated over sixteen bits is 1000010000100001.
  CHECK(WidenComponent<5>(16) == 0x8421);
  CHECK(WidenComponent<5>(1) == 0x0842);
  CHECK(WidenComponent<8>(0xFF) == 0xFFFF);
  CHECK(WidenComponent<8>(0x81) == 0x8181);
}

}  // namespace
}  // namespace hvml
