// How to read and write a pixel of every format, for loops that are templates over the format.
//
// A pixel has three forms. Its *stored* form is its bytes as a little-endian number. Its *canonical* form is the same
// for all formats of one depth: an index, a 1-5-5-5 value, or 0xAARRGGBB (with no alpha for 24 bits). Its *wide* form
// is 0xAARRGGBB whatever the depth.
//
//   Fetch: memory -> stored      Unpack: stored -> canonical      Load: both      Widen: canonical -> wide
//   Put: stored -> memory        Pack: canonical -> stored        Store: both     Narrow: wide -> canonical
//
//   WithFormat(kDirectFormats, format, [&]<PixelFormat kFormat> { Pixels<kFormat>::Store(row, x, pixel); });
#pragma once

#include <bit>
#include <cstdint>
#include <type_traits>

#include "hvml/pixel_formats.h"
#include "support/byte_order.h"

namespace hvml {

constexpr uint32_t Argb(uint32_t alpha, uint32_t red, uint32_t green, uint32_t blue) {
  return alpha << 24 | red << 16 | green << 8 | blue;
}
constexpr uint32_t AlphaOf(uint32_t argb) { return argb >> 24; }
constexpr uint32_t RedOf(uint32_t argb) { return argb >> 16 & 0xFF; }
constexpr uint32_t GreenOf(uint32_t argb) { return argb >> 8 & 0xFF; }
constexpr uint32_t BlueOf(uint32_t argb) { return argb & 0xFF; }
inline constexpr uint32_t kRgbBits = 0x00FFFFFF;

/// The high bytes of a colour's components.
constexpr uint32_t ArgbOf(RgbColor color) { return Argb(0, color.red >> 8, color.green >> 8, color.blue >> 8); }

constexpr uint32_t Rgb555(uint32_t red, uint32_t green, uint32_t blue) { return red << 10 | green << 5 | blue; }
constexpr uint32_t Red5Of(uint32_t rgb555) { return rgb555 >> 10 & 0x1F; }
constexpr uint32_t Green5Of(uint32_t rgb555) { return rgb555 >> 5 & 0x1F; }
constexpr uint32_t Blue5Of(uint32_t rgb555) { return rgb555 & 0x1F; }
inline constexpr uint32_t kRgb555Bits = 0x7FFF;

/// Keeps the top five bits of each channel.
constexpr uint32_t ArgbTo555(uint32_t argb) { return (argb >> 9 & 0x7C00) | (argb >> 6 & 0x03E0) | (argb >> 3 & 0x1F); }

/// Repeats the top three bits of each channel below it, so that white stays white. Alpha is 0.
constexpr uint32_t Rgb555ToArgb(uint32_t rgb555) {
  const uint32_t top = (rgb555 & 0x7C00) << 9 | (rgb555 & 0x03E0) << 6 | (rgb555 & 0x1F) << 3;
  return top | (top >> 5 & 0x070707);
}

// These two convert one pixel, or one in each half of the word. Green gains a copy of its lowest bit, or loses that
// bit.
constexpr uint32_t Rgb555To565(uint32_t pixels) { return (pixels & 0x7FE07FE0) << 1 | (pixels & 0x003F003F); }
constexpr uint32_t Rgb565To555(uint32_t pixels) { return (pixels >> 1 & 0x7FE07FE0) | (pixels & 0x001F001F); }

/// A component of five or eight bits as one of sixteen, its bits repeated below it so that the largest stays largest.
template <int kBits>
requires(kBits == 5 || kBits == 8) constexpr uint16_t WidenComponent(uint32_t component) {
  if constexpr (kBits == 8) return static_cast<uint16_t>(component << 8 | component);
  return static_cast<uint16_t>(component << 11 | component << 6 | component << 1 | component >> 4);
}

/// The bytes of a row padded to whole 32-bit words.
constexpr int64_t PaddedRowBytes(int64_t width, int depth) { return (width * depth + 31) / 32 * 4; }

template <PixelFormat kCode>
struct Pixels {
  using enum PixelFormat;

  static constexpr PixelFormat kFormat = kCode;
  static constexpr int kDepth = DepthOf(kCode);
  static constexpr int kBytes = kDepth / 8;  ///< 0 where several pixels share a byte.
  static constexpr bool kIndexed = kDepth <= 8;
  static_assert(kDepth != 0 && kCode != kYuvs && kCode != kYuvu);

  static uint32_t Fetch(const uint8_t* row, int x = 0) {
    if constexpr (kDepth < 8) return row[ByteOf(x)] >> ShiftOf(x) & kIndexBits;
    const uint8_t* pixel = row + x * kBytes;
    if constexpr (kDepth == 8) return *pixel;
    if constexpr (kDepth == 16) return LoadLittle<uint16_t>(pixel);
    if constexpr (kDepth == 24) return LoadLittle<uint16_t>(pixel) | uint32_t{pixel[2]} << 16;
    if constexpr (kDepth == 32) return LoadLittle<uint32_t>(pixel);
  }

  static void Put(uint8_t* row, int x, uint32_t stored) {
    uint8_t* pixel = row + (kDepth < 8 ? ByteOf(x) : x * kBytes);
    if constexpr (kDepth < 8) {
      *pixel = static_cast<uint8_t>((*pixel & ~(kIndexBits << ShiftOf(x))) | (stored & kIndexBits) << ShiftOf(x));
    }
    if constexpr (kDepth == 8) *pixel = static_cast<uint8_t>(stored);
    if constexpr (kDepth == 16 || kDepth == 24) StoreLittle<uint16_t>(pixel, static_cast<uint16_t>(stored));
    if constexpr (kDepth == 24) pixel[2] = static_cast<uint8_t>(stored >> 16);
    if constexpr (kDepth == 32) StoreLittle<uint32_t>(pixel, stored);
  }

  static constexpr uint32_t Unpack(uint32_t stored) {
    if constexpr (kCode == kB555) return ByteSwapped(static_cast<uint16_t>(stored));
    if constexpr (kCode == kL565) return Rgb565To555(stored);
    if constexpr (kCode == kRgb) return ByteSwapped(stored) >> 8;
    if constexpr (kCode == kArgb) return ByteSwapped(stored);
    if constexpr (kCode == kAbgr) return std::rotr(stored, 8);
    if constexpr (kCode == kRgba) return std::rotr(ByteSwapped(stored), 8);
    return stored;
  }

  static constexpr uint32_t Pack(uint32_t canonical) {
    if constexpr (kCode == kL565) return Rgb555To565(canonical);
    if constexpr (kCode == kBgr) return canonical & kRgbBits;
    if constexpr (kCode == kAbgr) return std::rotl(canonical, 8);
    return Unpack(canonical);  // The other conversions are their own inverses.
  }

  static uint32_t Load(const uint8_t* row, int x = 0) { return Unpack(Fetch(row, x)); }
  static void Store(uint8_t* row, int x, uint32_t canonical) { Put(row, x, Pack(canonical)); }

  static constexpr uint32_t Widen(uint32_t canonical) requires(!kIndexed) {
    return kDepth == 16 ? Rgb555ToArgb(canonical) : canonical;
  }

  static constexpr uint32_t Narrow(uint32_t argb) requires(!kIndexed) {
    return kDepth == 16 ? ArgbTo555(argb) : kDepth == 24 ? argb & kRgbBits : argb;
  }

  static uint32_t LoadWide(const uint8_t* row, int x = 0) { return Widen(Load(row, x)); }
  static void StoreWide(uint8_t* row, int x, uint32_t argb) { Store(row, x, Narrow(argb)); }

  // A *unit* is the canonical pixels that fill 32 bits, the leftmost in the most significant bits. A 24-bit pixel is a
  // unit by itself, so that a unit takes kUnitBytes of memory.

  static constexpr int kUnitBytes = kDepth == 24 ? 3 : 4;

  static constexpr uint32_t UnpackUnit(uint32_t stored) {
    if constexpr (kCode == kL555 || kCode == kL565) return std::rotl(Unpack(stored), 16);
    return kDepth >= 24 ? Unpack(stored) : ByteSwapped(stored);
  }

  static constexpr uint32_t PackUnit(uint32_t unit) {
    if constexpr (kCode == kL555 || kCode == kL565) return Pack(std::rotl(unit, 16));
    return kDepth >= 24 ? Pack(unit) : ByteSwapped(unit);
  }

  static uint32_t LoadUnit(const uint8_t* address) {
    return UnpackUnit(kDepth == 24 ? Fetch(address) : LoadLittle<uint32_t>(address));
  }

  static void StoreUnit(uint8_t* address, uint32_t unit) {
    if constexpr (kDepth == 24) return Store(address, 0, unit);
    StoreLittle<uint32_t>(address, PackUnit(unit));
  }

 private:
  static constexpr uint32_t kIndexBits = kIndexed ? (1u << kDepth % 32) - 1 : 0;
  static constexpr int ByteOf(int x) { return x * kDepth >> 3; }
  static constexpr int ShiftOf(int x) { return 8 - kDepth - (x * kDepth & 7); }
};

/// The formats for which a template is to be instantiated.
template <PixelFormat... kFormats>
struct FormatSet {
  static constexpr bool Has(PixelFormat format) { return ((format == kFormats) || ...); }

  template <PixelFormat... kOthers>
  constexpr FormatSet<kFormats..., kOthers...> operator+(FormatSet<kOthers...>) const {
    return {};
  }
};

inline constexpr FormatSet<PixelFormat::kIndexed1, PixelFormat::kIndexed2, PixelFormat::kIndexed4,
                           PixelFormat::kIndexed8>
    kIndexedFormats;
inline constexpr FormatSet<PixelFormat::kB555, PixelFormat::kL555, PixelFormat::kL565> k16BitFormats;
inline constexpr FormatSet<PixelFormat::kRgb, PixelFormat::kBgr> k24BitFormats;
inline constexpr FormatSet<PixelFormat::kArgb, PixelFormat::kBgra, PixelFormat::kAbgr, PixelFormat::kRgba>
    k32BitFormats;
inline constexpr auto kDirectFormats = k16BitFormats + k24BitFormats + k32BitFormats;
/// Every layout that the imaging layer draws into. Pass a grey format through WithoutGray first.
inline constexpr auto kDrawableFormats = kIndexedFormats + kDirectFormats;

/// Turns a code known at run time into a template argument: answers `use.operator()<format>()`. For a format outside
/// the set it calls nothing and answers a zero value, such as a null routine.
template <PixelFormat kFirst, PixelFormat... kOthers, typename Use>
constexpr auto WithFormat(FormatSet<kFirst, kOthers...>, PixelFormat format, Use&& use) {
  using Answer = decltype(use.template operator()<kFirst>());
  if (format == kFirst) return use.template operator()<kFirst>();
  if constexpr (sizeof...(kOthers) == 0) {
    return Answer();
  } else {
    return WithFormat(FormatSet<kOthers...>(), format, use);
  }
}

}  // namespace hvml
