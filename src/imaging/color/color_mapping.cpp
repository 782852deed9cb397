/*
 * Converts between colours and pixel values for the current device. A direct device packs or
 * unpacks the components, while an indexed one is searched through an inverse table that
 * FreshInverseTable rebuilds when its seed differs from that of the colour table. Routines
 * installed on the device are asked first and may replace the built-in search or complement.
 * MatchColorTableEntries lends the device another colour table for a while, so that the same
 * search serves it. Failures go to the imaging error.
 */
#include "imaging/color/color_mapping.h"

#include "imaging/blocks.h"
#include "imaging/color/color_tables.h"
#include "imaging/devices/devices.h"
#include "imaging/devices/routine_lists.h"
#include "imaging/error.h"
#include "support/pixel_format.h"

namespace hvml::imaging {
namespace {

bool IsResolution(int bits) { return bits >= kMinInverseResolution && bits <= kMaxInverseResolution; }

int ResolutionOf(DeviceHandle device) {
  return (*device)->inverseResolution != 0 ? (*device)->inverseResolution : kDefaultInverseResolution;
}

bool IsDirect(DeviceHandle device) { return (*device)->type == kDirectDevice; }
bool HasByteComponents(DeviceHandle device) { return MapOf(device).pixelSize > 16; }

uint32_t NearestIndex(DeviceHandle device, const RgbColor& color) {
  const std::optional<InverseTableView> inverse = FreshInverseTable(device);
  if (!inverse) return 0;
  const std::span colors = EntriesOf(MapOf(device).colorTable);
  const uint8_t index = inverse->Find(color, colors);
  // An index past the table's end is reported, yet still returned.
  if (index >= colors.size()) SetImagingError(Error::kColorOutOfRange);
  return index;
}

RgbColor ColorOfIndex(DeviceHandle device, uint32_t index) {
  const std::span colors = EntriesOf(MapOf(device).colorTable);
  if (index < colors.size()) return colors[index].rgb;
  // An index past the end gets the last colour, or black from an empty table.
  SetImagingError(Error::kColorOutOfRange);
  return colors.empty() ? kBlackRgb : colors.back().rgb;
}

/// How many of each component's top bits the device tells apart; none when its inverse table cannot be built.
std::optional<int> SignificantBits(DeviceHandle device) {
  if (IsDirect(device)) return HasByteComponents(device) ? 8 : 5;
  const std::optional<InverseTableView> inverse = FreshInverseTable(device);
  if (!inverse) return std::nullopt;
  return inverse->resolution;
}

void MatchOnCurrentDevice(ColorTableHandle table) {
  // `entries` points straight into the block, which must not move while the search runs installed
  // routines or resizes an inverse table.
  const HandleLock lock(table);
  const std::span entries = EntriesOf(table);
  for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) entry->value = RgbToColorIndex(&entry->rgb);
}

}  // namespace

Error BuildInverseTable(ColorTableHandle table, InverseTableHandle inverse, int resolution) {
  if (!IsResolution(resolution)) return Error::kBadInverseResolution;
  if (!table || !*table || !inverse) return Error::kBadParameter;
  // The checks come before the resize, so bad arguments leave the old inverse table as it was.
  if (Failed(TryResizeHandle(inverse, InverseTableBytes(resolution)))) return Error::kNoMemoryForInverseTable;
  **inverse = {};  // Not built, should the filling fail.
  return FillInverseTable(**inverse, resolution, (*table)->seed, EntriesOf(table));
}

void BuildInverseLookupTable(ColorTableHandle table, InverseTableHandle inverse, int16_t resolution) {
  const DeviceHandle device = GetCurrentDisplayDevice();
  Report(BuildInverseTable(table ? table : MapOf(device).colorTable, inverse ? inverse : (*device)->inverseTable,
                           resolution != 0 ? resolution : ResolutionOf(device)));
}

bool IsBuiltFor(InverseTableHandle inverse, int32_t seed) {
  const size_t bytes = BytesOf(inverse).size();
  // The size is tested first so that the header is there to read, and the resolution before the
  // full size is computed from it.
  return bytes >= sizeof(InverseTable) && (*inverse)->seed == seed && IsResolution((*inverse)->resolution) &&
         bytes >= InverseTableBytes((*inverse)->resolution);
}

std::optional<InverseTableView> FreshInverseTable(DeviceHandle device) {
  const ColorTableHandle table = MapOf(device).colorTable;
  const InverseTableHandle inverse = (*device)->inverseTable;
  // A missing colour table counts as stale, so it reaches BuildInverseTable, which refuses it, and
  // the failure is reported.
  const bool fresh = table && *table && IsBuiltFor(inverse, (*table)->seed);
  if (!fresh && Failed(Report(BuildInverseTable(table, inverse, ResolutionOf(device))))) return std::nullopt;
  return InverseTableView::Of(**inverse);
}

uint32_t RgbToColorIndex(const RgbColor* color) {
  const DeviceHandle device = GetCurrentDisplayDevice();
  // A routine that declines may still have changed the colour to be looked for.
  RgbColor wanted = *color;
  if (uint32_t value = 0; AskRoutines((*device)->searchRoutines, &wanted, &value)) return value;

  if (!IsDirect(device)) return NearestIndex(device, wanted);
  return HasByteComponents(device) ? ArgbOf(wanted) : ArgbTo555(ArgbOf(wanted));
}

void ColorIndexToRgb(uint32_t value, RgbColor* color) {
  const DeviceHandle device = GetCurrentDisplayDevice();
  if (!IsDirect(device)) {
    *color = ColorOfIndex(device, value);
  } else if (HasByteComponents(device)) {
    *color = {WidenComponent<8>(RedOf(value)), WidenComponent<8>(GreenOf(value)), WidenComponent<8>(BlueOf(value))};
  } else {
    *color = {WidenComponent<5>(Red5Of(value)), WidenComponent<5>(Green5Of(value)), WidenComponent<5>(Blue5Of(value))};
  }
}

void ComplementRgb(RgbColor* color) {
  // The routines work on the caller's colour itself. When none accepts, each 16-bit component is
  // inverted: 0x1234 becomes 0xEDCB.
  if (AskRoutines((*GetCurrentDisplayDevice())->complementRoutines, color)) return;
  color->red = ~color->red;
  color->green = ~color->green;
  color->blue = ~color->blue;
}

bool IsExactDeviceColor(const RgbColor* color) {
  RgbColor shown;
  ColorIndexToRgb(RgbToColorIndex(color), &shown);
  const std::optional<int> bits = SignificantBits(GetCurrentDisplayDevice());
  if (!bits) return false;
  const int differences = (shown.red ^ color->red) | (shown.green ^ color->green) | (shown.blue ^ color->blue);
  // Only the top bits count. With four, 0x1234 and 0x1800 differ by 0x0A34, which shifts down by
  // 12 to 0 and passes; with five the shift is 11 and leaves 1.
  return differences >> (16 - *bits) == 0;
}

void MatchColorTableEntries(ColorTableHandle table, int16_t resolution, ColorTableHandle target) {
  if (!target) return MatchOnCurrentDevice(table);

  const DeviceHandle device = GetCurrentDisplayDevice();
  // Built apart from the device's own inverse table, and released on every way out.
  const OwnedHandleTo<InverseTable> inverse(AllocateRecordHandle<InverseTable>());
  if (!inverse) return SetImagingError(Error::kNoMemoryForInverseTable);
  if (Failed(Report(BuildInverseTable(target, inverse.Get(), resolution != 0 ? resolution : ResolutionOf(device))))) {
    return;
  }

  // No return may come between the swaps and the restores, or the device would keep a released
  // inverse table. The new one carries the target's seed, so the search finds it fresh and does
  // not rebuild it.
  const InverseTableHandle deviceInverse = std::exchange((*device)->inverseTable, inverse.Get());
  const ColorTableHandle deviceColors = std::exchange(MapOf(device).colorTable, target);
  MatchOnCurrentDevice(table);
  (*device)->inverseTable = deviceInverse;
  MapOf(device).colorTable = deviceColors;
}

}  // namespace hvml::imaging
