/*
 * Changes the colours of a table for a label, for selection and for dimming, in that order.
 * Recolor walks the entries once, and a list of changeable indices may shield some of them from
 * the first two steps but not from dimming. The arithmetic is done on 16-bit components widened to
 * 32 bits, with white at 0xFFFF.
 */
#include "toolbox/icons/icon_colors.h"

#include <cstdlib>

#include "hvml/color.h"

namespace hvml::icons {
namespace {

constexpr uint32_t kFull = 0xFFFF;
/// In an entry's value: the recolouring has passed it over.
constexpr uint16_t kEntryIsKept = 4;

template <typename Combine>
RgbColor Combined(RgbColor a, RgbColor b, Combine combine) {
  return {static_cast<uint16_t>(combine(a.red, b.red)), static_cast<uint16_t>(combine(a.green, b.green)),
          static_cast<uint16_t>(combine(a.blue, b.blue))};
}

uint32_t Average(uint32_t a, uint32_t b) { return (a + b) / 2; }
uint32_t Product(uint32_t a, uint32_t b) { return a * b >> 16; }
// The weights add up to 16, so white keeps the value 0xFFFF.
uint32_t Luminance(RgbColor color) { return (5 * color.red + 9 * color.green + 2 * color.blue) / 16; }

/// The same hue at full brightness, and paler the darker it was.
RgbColor Lightened(RgbColor color) {
  constexpr uint32_t kLeastStrength = 24576;
  const uint32_t largest = std::max({color.red, color.green, color.blue});
  // Black has no hue to scale, and `largest` is a divisor below.
  if (largest == 0) return kWhiteRgb;
  const uint32_t half = Luminance(color) / 2;
  // The sum is at most 32767 + 8191 + 24576 = 65534, so the cast loses nothing.
  const uint32_t strength = static_cast<uint16_t>(half + half / 4 + kLeastStrength);
  // The largest component always ends at 0xFFFF. Pure red has a strength of 37374, so its green
  // and blue rise to 65535 - 37374 = 28161.
  return Combined(color, color,
                  [&](uint32_t c, uint32_t) { return c * kFull / largest * strength / kFull + kFull - strength; });
}

RgbColor Labelled(RgbColor color, size_t index, const Recoloring& recoloring) {
  if (!recoloring.label) return color;
  if (recoloring.labelEntry) return index == *recoloring.labelEntry ? Lightened(*recoloring.label) : color;
  // For a label component of 0x8000 and a white entry, the average gives 0xBFFF and the product
  // 0x7FFF, so entry 0 stays paler.
  return Combined(*recoloring.label, color, index == 0 ? Average : Product);
}

/// Differences too small to show count as none.
int VisibleDifference(int a, int b) {
  constexpr int kLargestUnseen = 511;
  return std::abs(a - b) <= kLargestUnseen ? 0 : a - b;
}

}  // namespace

void Recolor(std::span<ColorTableEntry> entries, const Recoloring& recoloring) {
  ByteView changeable = recoloring.changeable.value_or(ByteView());
  for (size_t index = 0; index < entries.size(); ++index) {
    ColorTableEntry& entry = entries[index];
    // Only the front of the list is compared, so an index that is repeated or out of order would
    // keep all later ones from matching.
    const bool isListed = !changeable.empty() && changeable.front() == index;
    if (isListed) changeable = changeable.subspan(1);
    if (recoloring.changeable && !isListed) {
      entry.value |= kEntryIsKept;
    } else {
      entry.rgb = Labelled(entry.rgb, index, recoloring);
      if (recoloring.selected) entry.rgb = DarkenedForSelection(entry.rgb);
    }
    if (recoloring.dimmed) entry.rgb = Combined(entry.rgb, kWhiteRgb, Average);
  }
}

// Orange (0xFFFF, 0x8000, 0) is halved to (0x7FFF, 0x4000, 0), and then its green is halved again
// to 0x2000.
RgbColor DarkenedForSelection(RgbColor color) {
  color = Combined(color, kBlackRgb, Average);
  const int overGreen = VisibleDifference(color.red, color.green);
  const int overBlue = VisibleDifference(color.red, color.blue);
  if (overGreen == 0 && overBlue == 0) return color;

  // Halving the weaker components once more deepens the hue.
  uint16_t* low = &color.red;
  uint16_t* middle = &color.green;
  uint16_t* high = &color.blue;
  // The swaps put a component weaker than red in `low`, or leave red there if neither is weaker.
  // The other two may still stand in either order.
  if (overGreen > 0) std::swap(low, middle);
  if (overBlue > 0) std::swap(low, high);
  *low /= 2;
  // The weaker of the remaining two is halved as well, unless they look equal.
  if (const int lead = VisibleDifference(*middle, *high)) *(lead < 0 ? middle : high) /= 2;
  return color;
}

// The first of equally dark entries wins; an empty table gives 0, which is no valid index.
size_t DarkestEntry(std::span<const ColorTableEntry> entries) {
  return std::ranges::min_element(entries, {}, [](ColorTableEntry entry) { return Luminance(entry.rgb); }) -
         entries.begin();
}

void FillWithGrayRamp(std::span<ColorTableEntry> entries) {
  for (size_t i = 0; i < entries.size(); ++i) {
    // Sixteen entries go down in steps of 4095, from 65535 to 4110, so the last one is not quite
    // black.
    const uint16_t gray = kFull - i * (kFull / entries.size());
    entries[i].rgb = {gray, gray, gray};
  }
}

}  // namespace hvml::icons
