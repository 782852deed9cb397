// Reading and editing the entries of a palette.
#include "core/handles.h"
#include "imaging/color/color_tables.h"
#include "imaging/error.h"
#include "imaging/palettes/calls.h"
#include "imaging/palettes/palettes.h"

namespace hvml::imaging {
namespace {

// The mode fills the top two bits of the palette's flags: mode 2 is stored as 0x8000.
constexpr int kUpdateModeShift = 14;
constexpr int kUpdateModeBits = 3;

/// Null, with the imaging error set, when there is no such entry.
PaletteEntry* EntryAt(PaletteHandle palette, int index) {
  const std::span entries = EntriesOf(palette);
  // As an unsigned number a negative index is huge, so one comparison covers both ends.
  if (static_cast<size_t>(index) < entries.size()) return &entries[index];
  SetImagingError(Error::kBadParameter);
  return nullptr;
}

// An animated entry holds its low bytes doubled: a component of 0x12AB is kept as 0xABAB. Other
// entries keep the colour as given.
void SetColor(PaletteEntry& entry, const RgbColor& color) {
  entry.rgb = entry.usage & kAnimatedEntry ? RepeatLowBytes(color) : color;
}

/// Changes the animated entries of a run, and fails if there are none.
void Animate(ToolboxWindow window, int firstEntry, std::span<const ColorTableEntry> colors) {
  // Failure is assumed until the first animated entry is changed, so the early return and a run
  // without such entries both leave this error set.
  SetImagingError(kNoPaletteEntry);
  if (!IsPort(window) || !IsColorPort(AsPort(window)) || firstEntry < 0) return;
  const std::span entries = EntriesOf(PaletteOf(AsPort(window)));
  // Stops at the end of the colours or of the palette, whichever comes first.
  for (size_t i = 0; i < colors.size() && firstEntry + i < entries.size(); ++i) {
    PaletteEntry& entry = entries[firstEntry + i];
    if (!(entry.usage & kAnimatedEntry)) continue;
    SetColor(entry, colors[i].rgb);
    SetImagingError(Error::kNone);
  }
}

}  // namespace

void ChangePaletteSize(PaletteHandle palette, int16_t count) {
  // The program's palette is made here if it doesn't exist yet. Should that fail, ResizePalette
  // refuses the null handle.
  const bool isProgramPalette = reinterpret_cast<intptr_t>(palette) == -1;
  Report(ResizePalette(isProgramPalette ? RequireProgramPalette() : palette, count));
}

void CopyPaletteEntries(PaletteHandle source, PaletteHandle destination, int16_t sourceStart, int16_t destinationStart,
                        int16_t count) {
  if (!source || !destination || sourceStart < 0 || destinationStart < 0) return SetImagingError(Error::kBadParameter);
  // Zero or less when the start lies at or past the source's end: 4 entries from start 6 give -2,
  // and the call ends without an error.
  const int run = std::min<int>(count, EntriesOf(source).size() - sourceStart);
  if (run <= 0) return;
  // The destination never shrinks: 4 entries with a run of 3 from entry 3 become 6, while a run
  // inside them keeps the size at 4.
  const int size = std::max<int>(EntriesOf(destination).size(), destinationStart + run);
  if (Failed(Report(ResizePalette(destination, size)))) return;

  MarkChanged(destination);
  // Both spans are taken after the resize, which can move the palette's block, and source and
  // destination may be the same palette.
  const std::span from = EntriesOf(source).subspan(sourceStart, run);
  const std::span to = EntriesOf(destination).subspan(destinationStart, run);
  // Within one palette the runs may overlap.
  const bool backwards = destinationStart > sourceStart;
  // Copying entries 0 to 2 onto 1 to 3 goes from the last to the first; going upwards would spread
  // entry 0 over the whole run.
  for (int step = 0; step < run; ++step) {
    const int i = backwards ? run - 1 - step : step;
    to[i] = {from[i].rgb, to[i].usage, to[i].tolerance, 0, to[i].reserved};
  }
}

// The caller's colour is left as it was if there is no such entry.
void GetPaletteEntryRgb(PaletteHandle palette, int16_t index, RgbColor* color) {
  if (const PaletteEntry* entry = EntryAt(palette, index)) *color = entry->rgb;
}

void SetPaletteEntryRgb(PaletteHandle palette, int16_t index, const RgbColor* color) {
  PaletteEntry* entry = EntryAt(palette, index);
  if (!entry) return;
  SetColor(*entry, *color);
  MarkChanged(palette);
}

void GetPaletteEntryUsage(PaletteHandle palette, int16_t index, uint16_t* usage, uint16_t* tolerance) {
  const PaletteEntry* entry = EntryAt(palette, index);
  if (!entry) return;
  *usage = entry->usage;
  *tolerance = entry->tolerance;
}

void SetPaletteEntryUsage(PaletteHandle palette, int16_t index, uint16_t usage, uint16_t tolerance) {
  PaletteEntry* entry = EntryAt(palette, index);
  if (!entry) return;
  entry->usage = usage;
  entry->tolerance = tolerance;
  // Needs the new usage in place: an entry that has just become animated gets its present colour
  // doubled from the low bytes. The high bytes lost that way don't return when the usage changes
  // back.
  SetColor(*entry, entry->rgb);
  MarkChanged(palette);
}

void ImportPaletteColors(ColorTableHandle colors, PaletteHandle palette, uint16_t usage, uint16_t tolerance) {
  // A missing table is refused before the palette is touched, and ResizePalette refuses a missing
  // palette, so below both exist.
  if (Failed(Report(colors ? ResizePalette(palette, EntriesOf(colors).size()) : Error::kBadParameter))) return;
  MarkChanged(palette);
  std::ranges::transform(EntriesOf(colors), EntriesOf(palette).begin(), [&](const ColorTableEntry& color) {
    return PaletteEntry{color.rgb, usage, tolerance};
  });
}

void ExportPaletteColors(PaletteHandle palette, ColorTableHandle colors) {
  if (!palette || !colors) return SetImagingError(Error::kBadParameter);
  // The table's last index is a signed 16-bit number, so a longer palette is cut. An empty palette
  // gives a last index of -1.
  const int count = std::min<size_t>(EntriesOf(palette).size(), INT16_MAX);
  if (Failed(Report(TryResizeHandle(colors, ColorLookupTable::BytesFor(count))))) return;
  **colors = {NextColorTableSeed(), 0, static_cast<int16_t>(count - 1)};
  std::ranges::transform(EntriesOf(palette).first(count), (*colors)->Entries().begin(), [](const PaletteEntry& entry) {
    return ColorTableEntry{0, entry.rgb};
  });
}

// A null palette is ignored without an error. Flags outside the mode, such as the slot number, are
// kept.
void SetPaletteUpdateMode(PaletteHandle palette, int16_t mode) {
  if (palette)
    (*palette)->flags = ((*palette)->flags & ~kPaletteUpdatesAlways) | (mode & kUpdateModeBits) << kUpdateModeShift;
}

int16_t GetPaletteUpdateMode(PaletteHandle palette) { return palette ? (*palette)->flags >> kUpdateModeShift : 0; }

void AnimatePaletteColor(ToolboxWindow window, int16_t entry, const RgbColor* color) {
  // A single colour is animated as a table of one.
  const ColorTableEntry given = {0, *color};
  Animate(window, entry, {&given, 1});
}

void AnimatePaletteRange(ToolboxWindow window, ColorTableHandle colors, int16_t firstColor, int16_t firstEntry,
                         int16_t count) {
  const std::span all = EntriesOf(colors);
  // A negative start turns into a huge unsigned number and is cut to the table's end. That leaves
  // an empty run, which Animate reports as kNoPaletteEntry.
  const std::span rest = all.subspan(std::min<size_t>(firstColor, all.size()));
  Animate(window, firstEntry, rest.first(std::clamp<int>(count, 0, rest.size())));
}

}  // namespace hvml::imaging
