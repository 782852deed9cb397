/*
 * Turns a map's colour table into an array indexed by pixel value, holding either colours or the
 * destination's pixels. Entries are first put at their indices and gaps filled with greys; then
 * each colour is tinted and matched. The two set-up functions also change the job: they can move
 * the tint and inversion of a copy out of its mode and into the table, so code that reads the mode
 * or colours for drawing must run after them.
 */
#include "pixels/translation.h"

#include <bitset>

#include "support/pixel_format.h"

namespace hvml::pixels {
namespace {

constexpr int kMaxIndices = std::tuple_size_v<PixelTable>;
using EntriesByIndex = std::array<ColorTableEntry, kMaxIndices>;

int IndexCount(const BlitBitsDescription& indexed) { return 1 << indexed.depth; }

/// From black at the highest free index up to white.
void FillWithGrays(std::span<ColorTableEntry> entries, const std::bitset<kMaxIndices>& filled, int greys) {
  // Levels are 16.16 fixed point, and the half that `level` starts with rounds them. Three greys
  // make a step of 0x7FFF8000 and so give 0, 0x8000 and 0xFFFF. A single grey has no step and is
  // black.
  const uint32_t step = greys > 1 ? 0xFFFF0000 / (greys - 1) : 0;
  uint32_t level = 0x8000;
  for (int index = static_cast<int>(entries.size()) - 1; index >= 0 && greys > 0; --index) {
    if (filled[index]) continue;
    const auto grey = static_cast<uint16_t>(level >> 16);
    entries[index].rgb = {grey, grey, grey};
    level += step;
    --greys;
  }
}

/// An entry's value names its index, unless the table has one of `positionalFlags` or uses no values at all.
EntriesByIndex PlaceEntries(const BlitBitsDescription& indexed, uint16_t positionalFlags) {
  const int count = IndexCount(indexed);
  const ColorTableView& table = indexed.colorTable;
  const auto given = table.entries.first(std::min<size_t>(table.entries.size(), count));
  // An empty table counts as positional too, since all_of holds for no entries; the whole map then
  // becomes greys.
  const bool byPosition =
      (table.flags & positionalFlags) ||
      std::all_of(given.begin(), given.end(), [](const ColorTableEntry& e) { return e.value == 0; });

  EntriesByIndex placed = {};
  std::bitset<kMaxIndices> filled;
  for (int position = 0; position < std::ssize(given); ++position) {
    const int index = byPosition ? position : given[position].value & 0xFF;
    // The first entry to claim an index keeps it. Entries passed over here still count as given
    // below, so they add no greys.
    if (index >= count || filled[index]) continue;
    placed[index] = given[position];
    filled[index] = true;
  }
  FillWithGrays(std::span(placed).first(count), filled, count - static_cast<int>(given.size()));
  return placed;
}

template <typename Bits>
Bits Mix(Bits value, Bits fore, Bits back) {
  // Set bits take the back colour's bit and clear bits the fore's: 0xF0 with fore 0x12 and back
  // 0x34 gives 0x32. A black fore and a white back change nothing.
  return static_cast<Bits>((~value & fore) | (value & back));
}

RgbColor Tinted(RgbColor color, const Tint& tint) {
  return {Mix(color.red, tint.fore.red, tint.back.red), Mix(color.green, tint.fore.green, tint.back.green),
          Mix(color.blue, tint.fore.blue, tint.back.blue)};
}

bool IsDark(RgbColor color) {
  constexpr uint32_t kHalfBright = kLuminanceWeights / 2 << 16;
  return LuminanceSum(color.red, color.green, color.blue) < kHalfBright;
}

uint32_t PixelOfPaletteReference(const ColorTableEntry& entry, const DeviceColors& device) {
  const auto pixel = device.pixelOfPaletteEntry ? device.pixelOfPaletteEntry(entry.value & 0xFF) : std::nullopt;
  return pixel ? *pixel : device.pixelOf(entry.rgb);
}

/// Takes the tint and the inversion out of a copy mode, for a table to apply instead.
Tint TakeTintOfCopy(BlitJob& job) {
  // Other modes leave the job as it is, and the default tint leaves colours unchanged.
  if ((WithoutDither(job.mode) & ~kModeInvertedFlag) != kModeCopy) return {};
  if (job.mode & kModeInvertedFlag) {
    // Colours and pixels are swapped together, as later code may draw with either.
    std::swap(job.foreColor, job.backColor);
    std::swap(job.forePixel, job.backPixel);
    job.mode &= ~kModeInvertedFlag;
  }
  job.colorize = false;
  return {job.foreColor, job.backColor};
}

/// The boolean operators want pure black and white, whatever the device would make of those colours.
void MakeBlackAndWhite(BlitJob& job) {
  const int depth = job.destination.depth;
  const bool indexed = job.destination.IsIndexed();
  const size_t blackIndex = job.source.colorTable.entries.size() == 1 ? 0 : 1;
  // White is written first: in a table of one entry black belongs at index 0 too, and the second
  // write must win. An 8-bit destination gets 0 and 255.
  job.translationTable[0] = indexed ? 0 : depth == 16 ? kRgb555Bits : kRgbBits;
  job.translationTable[blackIndex] = indexed ? (1u << depth) - 1 : 0;
}

bool IsIdentity(const PixelTable& table, int count) {
  for (int index = 0; index < count; ++index) {
    if (table[index] != static_cast<uint32_t>(index)) return false;
  }
  return true;
}

}  // namespace

PixelTable BuildTranslationTable(const BlitBitsDescription& indexed, RgbForm form) {
  const EntriesByIndex entries = PlaceEntries(indexed, kDeviceColorTable);
  PixelTable colors = {};
  for (int index = 0; index < IndexCount(indexed); ++index) {
    const uint32_t rgb = ArgbOf(entries[index].rgb);
    colors[index] = form == RgbForm::k555 ? ArgbTo555(rgb) : rgb;
  }
  return colors;
}

PixelTable BuildColorizedTranslationTable(const BlitBitsDescription& indexed, const Tint& tint, int destinationDepth,
                                          const DeviceColors& device) {
  // In a palette table the value names a palette entry, so it cannot also name the index, and the
  // position must.
  const EntriesByIndex entries = PlaceEntries(indexed, kDeviceColorTable | kPaletteColorTable);
  const bool byBrightness = destinationDepth == 1 && !device.hasSearchRoutines;
  PixelTable pixels = {};
  for (int index = 0; index < IndexCount(indexed); ++index) {
    if (indexed.colorTable.flags & kPaletteColorTable) {
      pixels[index] = PixelOfPaletteReference(entries[index], device);
    } else {
      const RgbColor color = Tinted(entries[index].rgb, tint);
      // A dark colour gives true, which becomes pixel 1, black on a one-bit map.
      pixels[index] = byBrightness ? IsDark(color) : device.pixelOf(color);
    }
  }
  return pixels;
}

void SetUpColorizeForBlit(BlitJob& job) {
  const Tint tint = TakeTintOfCopy(job);
  job.translationTable = BuildColorizedTranslationTable(job.source, tint, job.destination.depth, job.device);
  if (job.oneBitSourceBoolean) MakeBlackAndWhite(job);
  // The depths must be equal as well, because between different depths the pixels still have to
  // change size.
  if (job.source.depth == job.destination.depth && IsIdentity(job.translationTable, IndexCount(job.source))) {
    job.needsTranslation = false;
  }
}

void SetUpColorsForDithering(BlitJob& job) {
  job.translationTable = BuildTranslationTable(job.source, RgbForm::k888);
  if (!job.colorize) return;
  const Tint tint = TakeTintOfCopy(job);
  for (uint32_t& color : job.translationTable) color = Mix(color, ArgbOf(tint.fore), ArgbOf(tint.back));
}

}  // namespace hvml::pixels
