#include "imaging/color/eight_colors.h"

#include "imaging/color/standard_tables.h"

namespace hvml::imaging {
namespace {

// An EightColor has a bit for "not white", and three for the inks yellow, magenta and cyan.
constexpr uint32_t kInkedBit = 1;
constexpr int kInkShift = 6;

std::array<RgbColor, 8> gColors = kEightColors;

}  // namespace

RgbColor EightColorValueToRgb(uint32_t value) {
  return value & kInkedBit ? gColors[(value >> kInkShift) % gColors.size()] : gColors.back();
}

uint32_t RgbToEightColorValue(const RgbColor& color) {
  constexpr EightColor kByLight[] = {kBlackColor, kBlueColor,    kGreenColor,  kCyanColor,
                                     kRedColor,   kMagentaColor, kYellowColor, kWhiteColor};
  return kByLight[(color.red >> 15) << 2 | (color.green >> 15) << 1 | color.blue >> 15];
}

void SetEightColors(std::span<const ColorTableEntry> entries) {
  gColors = kEightColors;
  if (entries.size() < gColors.size()) return;
  for (size_t i = 0; i < gColors.size(); ++i) gColors[i] = entries[i].rgb;
}

}  // namespace hvml::imaging
