#include "compression/index_tables/entries.h"

#include <algorithm>
#include <array>
#include <optional>

#include "pixels/device_colors.h"

namespace hvml::compression {
namespace {

/// Darkest first.
constexpr uint32_t kOneBitPatterns[] = {
    0xFFFFFFFF, 0x77FFFFFF, 0x77FFDDFF, 0x55FFDDFF, 0x55FF55FF, 0x55BB55FF, 0x55BB55EE, 0x55AA55EE, 0x55AA55AA,
    0x11AA11AA, 0x11AA44AA, 0x00AA44AA, 0x00AA00AA, 0x004400AA, 0x00440088, 0x00000088, 0x00000000,
};

/// A number for each of the eight four-bit pixels of an entry.
using PixelNumbers = std::array<int, 8>;

// What is added to a colour before its nearest index is looked up.
constexpr PixelNumbers kDirectOffsets = {-56, 8, -40, 24, 40, -24, 56, -8};
constexpr PixelNumbers kIndexedOffsets[] = {{-32, 0, -24, 8, 16, -16, 24, -8}, {-20, 12, -28, 4, 28, -4, 20, -12}};

/// A 4 x 4 ordered dither, in sixteenths of a step.
constexpr PixelNumbers kGrayThresholds[] = {{0, 8, 2, 10, 12, 4, 14, 6}, {3, 11, 1, 9, 15, 7, 13, 5}};

constexpr int kWhite = 255;

/// Red, green and blue of eight bits, or beyond that range on the way to being clamped.
struct Color {
  int red, green, blue;

  static Color Of(const RgbColor& rgb) { return {rgb.red >> 8, rgb.green >> 8, rgb.blue >> 8}; }

  friend bool operator==(const Color&, const Color&) = default;
  Color operator+(const Color& other) const { return {red + other.red, green + other.green, blue + other.blue}; }
  Color operator-(const Color& other) const { return {red - other.red, green - other.green, blue - other.blue}; }
  Color Clamped() const {
    return {std::clamp(red, 0, kWhite), std::clamp(green, 0, kWhite), std::clamp(blue, 0, kWhite)};
  }
  int Brightness() const { return pixels::LuminanceSum(red, green, blue) / 16; }
  /// What a direct colour's entry knows of it: the top five bits of red and green and four of blue.
  int Key() const { return (red >> 3) << 9 | (green >> 3) << 4 | blue >> 4; }
};

/// How closely a colour of the destination must match one to show it without a dither: exactly, or for a direct
/// colour, which its entry knows only to the precision of its key, within that key.
enum class Match { kColor, kKey };

constexpr uint32_t kEveryFourBitPixel = 0x11111111;

Color DirectColorOf(int entry) {
  const auto widened = [](int fiveBits) { return fiveBits << 3 | fiveBits >> 2; };
  return {widened(entry >> 9), widened(entry >> 4 & 0x1F), (entry & 0xF) * 0x11};
}

RgbColor WideOf(const Color& color) {
  const auto wide = [](int component) { return static_cast<uint16_t>(component << 8); };
  return {wide(color.red), wide(color.green), wide(color.blue)};
}

uint8_t IndexOf(const Color& color, const imaging::InverseTableView& inverse) {
  return inverse.cells[imaging::InverseCellOf(WideOf(color), inverse.resolution)];
}

/// The index of a colour that the destination holds as it is, which needs no dither.
std::optional<uint8_t> ExactIndexOf(const Color& color, Match match, Colors destination,
                                    const imaging::InverseTableView& inverse) {
  if (destination.empty()) return std::nullopt;
  const uint8_t index = inverse.Find(WideOf(color), destination);
  if (index >= destination.size()) return std::nullopt;
  const Color found = Color::Of(destination[index].rgb);
  if (match == Match::kColor ? found == color : found.Key() == color.Key()) return index;
  return std::nullopt;
}

uint32_t OneBitPattern(const Color& color) {
  const int stretched = std::clamp(color.Brightness() * 11 / 8 - 48, 0, kWhite);
  return kOneBitPatterns[(stretched + 12) / 16];
}

uint32_t FourBitPattern(const Color& color, const PixelNumbers& offsets, Match match, Colors destination,
                        const imaging::InverseTableView& inverse) {
  if (const auto exact = ExactIndexOf(color, match, destination, inverse)) return (*exact & 0xF) * kEveryFourBitPixel;
  uint32_t pattern = 0;
  for (const int offset : offsets) {
    pattern = pattern << 4 | (IndexOf((color + Color{offset, offset, offset}).Clamped(), inverse) & 0xF);
  }
  return pattern;
}

uint32_t GrayPattern(int brightness, const PixelNumbers& thresholds) {
  constexpr int kBlackInSixteenths = 15 * 16;
  const int darkness = (kWhite - brightness) * kBlackInSixteenths / kWhite;
  uint32_t pattern = 0;
  for (const int threshold : thresholds) pattern = pattern << 4 | (darkness + threshold) / 16;
  return pattern;
}

/// Diffuses the error over four pixels, and places them so that equal ones lie on a diagonal of the 2 x 2 cell. The
/// first, the nearest colour itself, takes the low byte: undithered drawing reads only that one. Codecs of a host's own
/// read the cell by the same order, the most significant place first.
uint32_t EightBitPattern(const Color& color, Colors destination, const imaging::InverseTableView& inverse) {
  constexpr uint32_t kEveryPixel = 0x01010101;
  if (const auto exact = ExactIndexOf(color, Match::kKey, destination, inverse)) return *exact * kEveryPixel;
  std::array<uint32_t, 4> pixel;
  Color error{};
  for (uint32_t& index : pixel) {
    const Color wanted = (color + error).Clamped();
    index = IndexOf(wanted, inverse);
    error = index < destination.size() ? wanted - Color::Of(destination[index].rgb) : Color{};
  }

  const auto cell = [&](int a, int b, int c) { return pixel[a] << 24 | pixel[b] << 16 | pixel[c] << 8 | pixel[0]; };
  if (pixel[0] == pixel[1]) return cell(1, 2, 3);
  if (pixel[2] == pixel[0] || pixel[3] == pixel[1]) return cell(2, 3, 1);
  return cell(3, 2, 1);
}

/// Stores `patternOf(color, part)` for each part of each colour.
template <size_t kParts>
void FillForEachColor(size_t colorCount, TableEntries entries, auto patternOf) {
  const size_t count = std::min(std::min(colorCount, kIndexedEntryCount) * kParts, entries.size());
  for (size_t i = 0; i < count; ++i) entries[i] = patternOf(i / kParts, i % kParts);
}

void FillForEachDirectColor(TableEntries entries, auto patternOf) {
  for (size_t i = 0; i < std::min(entries.size(), kDirectEntryCount); ++i) entries[i] = patternOf(DirectColorOf(i));
}

}  // namespace

void FillOneBitEntries(Colors source, TableEntries entries) {
  FillForEachColor<1>(source.size(), entries,
                      [&](size_t color, size_t) { return OneBitPattern(Color::Of(source[color].rgb)); });
}

void FillFourBitEntries(Colors source, Colors destination, const imaging::InverseTableView& inverse,
                        TableEntries entries) {
  FillForEachColor<2>(source.size(), entries, [&](size_t color, size_t half) {
    return FourBitPattern(Color::Of(source[color].rgb), kIndexedOffsets[half], Match::kColor, destination, inverse);
  });
}

void FillGrayEntries(size_t sourceCount, TableEntries entries) {
  FillForEachColor<2>(sourceCount, entries,
                      [](size_t gray, size_t half) { return GrayPattern(kWhite - gray, kGrayThresholds[half]); });
}

void FillDirectEntries(Colors destination, int32_t destinationSeed, const imaging::InverseTableView& inverse,
                       TableEntries entries) {
  if (destination.size() == 2) {
    FillForEachDirectColor(entries, OneBitPattern);
  } else if (destination.size() != 16) {
    FillForEachDirectColor(entries, [&](const Color& color) { return EightBitPattern(color, destination, inverse); });
  } else if (FormatOfDepth(destinationSeed) == PixelFormat::kGray8) {
    FillForEachDirectColor(entries, [&](const Color& color) {
      const auto exact = ExactIndexOf(color, Match::kKey, destination, inverse);
      return exact ? (*exact & 0xF) * kEveryFourBitPixel : GrayPattern(color.Brightness(), kGrayThresholds[0]);
    });
  } else {
    FillForEachDirectColor(entries, [&](const Color& color) {
      return FourBitPattern(color, kDirectOffsets, Match::kKey, destination, inverse);
    });
  }
}

}  // namespace hvml::compression
