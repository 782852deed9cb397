/*
 * Keeps a 256-entry colour table and the system palette in step, so that an index means the same
 * colour in both. Building starts from a copy of the system palette, places the table's colours in
 * the free slots between the static ones, realizes the result for the current port's window, and
 * reads back into the table what the host made of it. The map gWindowPalettes owns the palettes,
 * one for each window, until they are replaced, cleared or found to belong to a window that is
 * gone.
 */
#include "imaging/screen/identity_palette.h"

#include <bitset>
#include <map>

#include "core/windows/metrics.h"
#include "core/windows/window_list.h"
#include "imaging/blocks.h"
#include "imaging/color/color_mapping.h"
#include "imaging/color/color_tables.h"
#include "imaging/devices/devices.h"
#include "imaging/ports/current_port.h"
#include "imaging/scopes.h"

namespace hvml::imaging {
namespace {

using windows::GdiObject;
using Colors = std::span<const ColorTableEntry>;

constexpr size_t kEntries = 256;
/// Windows keeps this many entries at each end of the system palette for itself.
constexpr size_t kStaticAtEachEnd = 10;
// Slots 10 to 245 are free, 236 in all; 0 to 9 and 246 to 255 are static.
constexpr size_t kFirstFree = kStaticAtEachEnd;
constexpr size_t kEndOfFree = kEntries - kStaticAtEachEnd;
/// The only version of a logical palette that GDI knows.
constexpr WORD kLogicalPaletteVersion = 0x300;

/// A LOGPALETTE with room for its entries.
struct LogicalPalette {
  // Create passes this structure to GDI as a LOGPALETTE, so the order and the types of the members
  // must stay as they are.
  WORD version = kLogicalPaletteVersion;
  WORD count = kEntries;
  PALETTEENTRY entries[kEntries] = {};

  GdiObject<HPALETTE> Create() const {
    return GdiObject<HPALETTE>(CreatePalette(reinterpret_cast<const LOGPALETTE*>(this)));
  }
};

std::map<HWND, GdiObject<HPALETTE>> gWindowPalettes;

constexpr bool IsStatic(size_t index) { return index < kFirstFree || index >= kEndOfFree; }

constexpr COLORREF ColorOf(const PALETTEENTRY& entry) { return RGB(entry.peRed, entry.peGreen, entry.peBlue); }

// Keeps the high byte of each 16-bit component: 0x80FF becomes 0x80.
constexpr PALETTEENTRY EntryOf(const RgbColor& color, BYTE flags = 0) {
  return {HIBYTE(color.red), HIBYTE(color.green), HIBYTE(color.blue), flags};
}

LogicalPalette SystemPalette() {
  LogicalPalette system;
  // The count is zero on a display without a palette, and MakeIdentityPalette then gives up.
  system.count = GetSystemPaletteEntries(windows::WindowContext(nullptr).Get(), 0, kEntries, system.entries);
  for (PALETTEENTRY& entry : system.entries) entry.peFlags = 0;
  return system;
}

// Compares at eight bits per component, and reads 256 colours unchecked, so the caller must have
// tested the size.
bool HasStaticColorsInPlace(Colors colors, const LogicalPalette& system) {
  for (size_t i = 0; i < kEntries; ++i) {
    if (IsStatic(i) && windows::NativeRgb(colors[i].rgb) != ColorOf(system.entries[i])) return false;
  }
  return true;
}

/// The entries that come nearest to the static colours give way to them, and the others close up in between.
bool FitAroundStaticColors(ColorTableHandle table, LogicalPalette& palette) {
  const OwnedHandleTo<InverseTable> inverse(AllocateRecordHandle<InverseTable>());
  if (!inverse || Failed(BuildInverseTable(table, inverse.Get(), kDefaultInverseResolution))) return false;

  const InverseTableView nearest = InverseTableView::Of(**inverse.Get());
  // Two static colours may share a nearest entry, so at most 20 entries are marked, and at least
  // 236 remain to fill the free slots.
  std::bitset<kEntries> givesWay;
  for (size_t i = 0; i < kEntries; ++i) {
    const RgbColor color = windows::RgbFromNative(ColorOf(palette.entries[i]));
    if (IsStatic(i)) givesWay[nearest.cells[InverseCellOf(color, nearest.resolution)]] = true;
  }

  const Colors colors = EntriesOf(table);
  // If entries 0 and 3 give way, entry 1 lands in slot 10, 2 in 11 and 4 in 12. With fewer than 20
  // marked, the last survivors find no slot and are dropped.
  for (size_t i = 0, next = kFirstFree; i < kEntries && next < kEndOfFree; ++i) {
    // PC_NOCOLLAPSE asks for a slot of its own instead of a match with an existing colour. Black
    // and white go without it, so that they can match the static ones.
    const bool isStaticToo = colors[i].rgb == kBlackRgb || colors[i].rgb == kWhiteRgb;
    if (!givesWay[i]) palette.entries[next++] = EntryOf(colors[i].rgb, isStaticToo ? 0 : PC_NOCOLLAPSE);
  }
  return true;
}

GdiObject<HPALETTE> MakeIdentityPalette(ColorTableHandle table) {
  LogicalPalette palette = SystemPalette();
  const Colors colors = EntriesOf(table);
  if (palette.count != kEntries || colors.size() != kEntries) return {};

  if (HasStaticColorsInPlace(colors, palette)) {
    // The static colours already agree, so each of the table's colours keeps its index.
    for (size_t i = kFirstFree; i < kEndOfFree; ++i) palette.entries[i] = EntryOf(colors[i].rgb, PC_NOCOLLAPSE);
  } else if (!FitAroundStaticColors(table, palette)) {
    return {};
  }
  return palette.Create();
}

void UseStandardColors(ColorTableHandle table) {
  const OwnedColorTable standard(GetColorTableById(8));
  // The copy overwrites the whole record, but the flags belong to this table and are put back
  // afterwards.
  const uint16_t flags = (*table)->flags;
  if (!standard || Failed(CopyHandleContents(standard.Get(), table))) return;
  (*table)->flags = flags;
  for (ColorTableEntry& entry : EntriesOf(table)) entry.value = 0;
}

void Realize(HPALETTE palette, HWND window) {
  const windows::WindowContext context(window);
  // Selected as a foreground palette, so that realizing may replace entries of the system palette;
  // the former one returns as a background palette.
  const HPALETTE previous = SelectPalette(context.Get(), palette, false);
  RealizePalette(context.Get());
  SelectPalette(context.Get(), previous, true);
}

}  // namespace

bool BuildIdentityPalette(ColorTableHandle table) {
  const HWND window = windows::NativeHandleFromWindow(CurrentPort());
  if (!window) return false;
  // The standard colours stay in the table even if no palette can be made from them below.
  if (EntriesOf(table).size() != kEntries) UseStandardColors(table);
  GdiObject<HPALETTE> palette = MakeIdentityPalette(table);
  if (!palette) return false;

  // Windows may reuse the handle of a destroyed window, which would then inherit a stale palette.
  std::erase_if(gWindowPalettes, [](const auto& recorded) { return !IsWindow(recorded.first); });
  // Taken before the move, which leaves `palette` empty.
  const HPALETTE made = palette.Get();
  gWindowPalettes[window] = std::move(palette);
  Realize(made, window);
  ReadSystemPalette(table);
  return true;
}

void ReadSystemPalette(ColorTableHandle table) {
  const LogicalPalette system = SystemPalette();
  const std::span entries = EntriesOf(table);
  // A table of 16 entries gets the first 16 colours. Only the colours change; the value words are
  // kept.
  for (size_t i = 0; i < std::min<size_t>(entries.size(), system.count); ++i) {
    entries[i].rgb = windows::RgbFromNative(ColorOf(system.entries[i]));
  }
  (*table)->seed = NextColorTableSeed();
}

void ReloadSystemPaletteColors() {
  const DeviceHandle screen = GetMainDisplayDevice();
  if (screen && (*screen)->type != kDirectDevice) ReadSystemPalette(MapOf(screen).colorTable);
}

void ShowDeviceColors(DeviceHandle device) {
  // The palette is realized for the current port's window, so without one the host's colours stay
  // as they are.
  if (device == GetMainDisplayDevice() && MapOf(device).pixelSize == 8) BuildIdentityPalette(MapOf(device).colorTable);
}

// The map keeps ownership: the handle is good until the window's next palette is built or the
// palettes are deleted.
HPALETTE IdentityPaletteOf(HWND window) {
  const auto found = gWindowPalettes.find(window);
  return found == gWindowPalettes.end() ? nullptr : found->second.Get();
}

void DeleteIdentityPalettes() { gWindowPalettes.clear(); }

GdiObject<HPALETTE> MakeHostPalette(ColorTableHandle table) {
  const Colors colors = EntriesOf(table);
  // Colours beyond the 256th are left out. Unlike an identity palette, this one lets GDI merge its
  // colours with those already present.
  LogicalPalette palette = {.count = static_cast<WORD>(std::min(colors.size(), kEntries))};
  for (size_t i = 0; i < palette.count; ++i) palette.entries[i] = EntryOf(colors[i].rgb);
  return palette.Create();
}

}  // namespace hvml::imaging
