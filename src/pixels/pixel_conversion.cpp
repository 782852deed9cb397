/*
 * Converts rows of pixels in place, through routines that share one signature: an untyped context
 * and a span. The factories choose a routine by colour form or depth and pair it with a pointer to
 * its table or device, which must outlive the conversion. Each routine casts the context back to
 * the type its factory passed, so the two have to change together.
 */
#include "pixels/pixel_conversion.h"

#include "support/pixel_format.h"

namespace hvml::pixels {
namespace {

// Routines for one colour form: blue lies lowest, then green, then red, each `kBits` wide.
template <RgbForm kForm>
struct Colors {
  static constexpr int kBits = static_cast<int>(kForm);
  static constexpr uint32_t kLargest = (1 << kBits) - 1;

  static uint32_t Red(uint32_t color) { return color >> 2 * kBits & kLargest; }
  static uint32_t Green(uint32_t color) { return color >> kBits & kLargest; }
  static uint32_t Blue(uint32_t color) { return color & kLargest; }

  /// Takes the eight bits from the top of each component on, so that 5-bit ones borrow from their neighbour.
  static uint32_t GrayLevel(uint32_t color) {
    // For 5-5-5 this shifts by 3, so red's low three bits are green's top three, while blue's are
    // zero: 0x7C00 gives red 0xF8. For 8-8-8 the shift is 0.
    const uint32_t padded = color << (8 - kBits);
    return LuminanceSum(padded >> 2 * kBits & 0xFF, padded >> kBits & 0xFF, padded & 0xFF) >> 4;
  }

  static void ToIndex(const void* device, PixelSpan pixels) {
    const InverseLookup inverse = static_cast<const DeviceColors*>(device)->inverse;
    for (uint32_t& pixel : pixels) pixel = inverse.IndexOf(Red(pixel), Green(pixel), Blue(pixel), kBits);
  }

  static void ToGray(const void* device, PixelSpan pixels) {
    const uint8_t* levels = static_cast<const DeviceColors*>(device)->inverse.grayLevels;
    for (uint32_t& pixel : pixels) pixel = levels[GrayLevel(pixel)];
  }

  static void ToOneBit(const void*, PixelSpan pixels) {
    // The components are not widened, so the limit follows their width: half the weights times 32
    // or 256. A sum equal to the limit gives 0.
    constexpr uint32_t kHalfBright = kLuminanceWeights / 2 << kBits;
    for (uint32_t& pixel : pixels) pixel = LuminanceSum(Red(pixel), Green(pixel), Blue(pixel)) < kHalfBright;
  }

  /// Search routines are slow, so a stretch of one colour asks once.
  static void Search(const void* device, PixelSpan pixels) {
    const auto pixelOf = static_cast<const DeviceColors*>(device)->pixelOf;
    for (auto next = pixels.begin(); next != pixels.end();) {
      // A copy, because the inner loop overwrites the run, its first pixel included.
      const uint32_t color = *next;
      const uint32_t found = pixelOf(
          {WidenComponent<kBits>(Red(color)), WidenComponent<kBits>(Green(color)), WidenComponent<kBits>(Blue(color))});
      for (; next != pixels.end() && *next == color; ++next) *next = found;
    }
  }
};

using Colors555 = Colors<RgbForm::k555>;
using Colors888 = Colors<RgbForm::k888>;

void LookUp(const void* table, PixelSpan pixels) {
  const uint32_t* entries = static_cast<const PixelTable*>(table)->data();
  // Only the low byte selects an entry, whatever the upper bits hold.
  for (uint32_t& pixel : pixels) pixel = entries[pixel & 0xFF];
}

template <uint32_t kConvert(uint32_t)>
void ConvertEach(const void*, PixelSpan pixels) {
  for (uint32_t& pixel : pixels) pixel = kConvert(pixel);
}

}  // namespace

PixelConversion PixelConversion::Lookup(const PixelTable& table) { return PixelConversion(LookUp, &table); }

PixelConversion PixelConversion::BetweenDirect(int fromDepth, int toDepth) {
  // Equal depths give the empty conversion, so past this line `toDepth` alone tells the direction.
  if (fromDepth == toDepth) return {};
  return PixelConversion(toDepth == 16 ? ConvertEach<ArgbTo555> : ConvertEach<Rgb555ToArgb>);
}

PixelConversion PixelConversion::ToIndex(RgbForm from, const DeviceColors& device) {
  return PixelConversion(from == RgbForm::k555 ? Colors555::ToIndex : Colors888::ToIndex, &device);
}

PixelConversion PixelConversion::ToGray(RgbForm from, const DeviceColors& device) {
  return PixelConversion(from == RgbForm::k555 ? Colors555::ToGray : Colors888::ToGray, &device);
}

PixelConversion PixelConversion::ToOneBit(RgbForm from) {
  return PixelConversion(from == RgbForm::k555 ? Colors555::ToOneBit : Colors888::ToOneBit);
}

PixelConversion PixelConversion::ThroughSearchRoutines(RgbForm from, const DeviceColors& device) {
  return PixelConversion(from == RgbForm::k555 ? Colors555::Search : Colors888::Search, &device);
}

PixelConversion NearestIndexConversion(RgbForm from, const BlitBitsDescription& destination,
                                       const DeviceColors& device) {
  // One bit comes first, as it needs nothing from the device. The test for grey must guard ToGray,
  // which reads `grayLevels` without checking for null.
  if (destination.IsStandardOneBit()) return PixelConversion::ToOneBit(from);
  return device.inverse.grayLevels ? PixelConversion::ToGray(from, device) : PixelConversion::ToIndex(from, device);
}

}  // namespace hvml::pixels
