/*
 * Judges colours by sending them through the current device's colour mapping and measuring how far
 * off they come back. RenditionOf does that round trip, so both public functions first make the
 * device in question current with a DeviceScope.
 */
#include "imaging/palettes/color_fit.h"

#include "imaging/color/color_mapping.h"
#include "imaging/color/color_tables.h"
#include "imaging/color/standard_tables.h"
#include "imaging/devices/devices.h"
#include "imaging/scopes.h"

namespace hvml::imaging {
namespace {

/// In the value of a table's entry: it need not be shown well.
constexpr uint16_t kColorDoesNotMatter = 1 << 2;

/// What the current device shows for a colour.
RgbColor RenditionOf(RgbColor color) {
  ColorIndexToRgb(RgbToColorIndex(&color), &color);
  return color;
}

/// Nudged so that the middle of black and white falls into the upper half.
uint16_t Middle(uint16_t a, uint16_t b) {
  // Black and white give 0x7FFF, which becomes 0x8001.
  const int middle = (a + b) / 2;
  return middle < 0x8000 ? middle + 2 : middle;
}

}  // namespace

// The second colour is both input and result, and is left alone on failure.
bool FindDeviceMidColor(DeviceHandle device, const RgbColor* first, RgbColor* second) {
  const DeviceScope current(device ? device : GetCurrentDisplayDevice());
  const RgbColor a = RenditionOf(*first);
  const RgbColor b = RenditionOf(*second);
  const RgbColor middle = {Middle(a.red, b.red), Middle(a.green, b.green), Middle(a.blue, b.blue)};
  const RgbColor shown = RenditionOf(middle);

  const int error = ColorDistanceMax(middle, shown);
  // The shown colour must be at least twice as far from either end as from the true middle.
  // Between black and white, a shown grey of 0xAAAA is off by 0x2AA9; half its distance to white
  // is 0x2AAA, so it just passes. If the device can only show one of the ends, that distance is 0
  // and the test fails.
  if (error > ColorDistanceMax(a, shown) / 2 || error > ColorDistanceMax(b, shown) / 2) return false;
  *second = shown;
  return true;
}

bool ColorTableFitsDevice(DeviceHandle device, ColorTableHandle colors, int tolerance, int averageTolerance) {
  if (!device) device = GetCurrentDisplayDevice();
  if ((*device)->type == kDirectDevice) return true;
  const int32_t seed = (*MapOf(device).colorTable)->seed;
  // These devices pass without a look at the colours; an equal seed marks the same table.
  if (seed == kGrayTableBase + 8 || seed == kGrayTableBase + 4 || (colors && seed == (*colors)->seed)) return true;

  const DeviceScope current(device);
  int64_t total = 0;
  int count = 0;
  for (const ColorTableEntry& entry : EntriesOf(colors)) {
    // Such entries count neither against the tolerance nor in the average.
    if (entry.value & kColorDoesNotMatter) continue;
    const int distance = ColorDistanceMax(entry.rgb, RenditionOf(entry.rgb));
    if (distance > tolerance) return false;
    total += distance;
    ++count;
  }
  // A table with nothing to measure fits, which also avoids dividing by zero. The division drops
  // the remainder: a total of 10 over 3 colours passes an average tolerance of 3.
  return count == 0 || total / count <= averageTolerance;
}

}  // namespace hvml::imaging
