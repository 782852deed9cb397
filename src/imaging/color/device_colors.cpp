/*
 * Reads and changes the colour table of the current device, which must be an indexed one;
 * otherwise DeviceTable sets the imaging error and the calls change no colours. An entry's `value`
 * carries the client's id above its low byte, and is also where the protect and reserve flags are
 * set. CollectColorEntries and WriteBackColorEntries work as a pair on one index list: the first
 * copies the listed colours out, the second puts colours back, skipping the slots that the first
 * could not fill.
 */
#include "imaging/color/device_colors.h"

#include "core/low_memory/low_memory.h"
#include "imaging/blocks.h"
#include "imaging/color/color_tables.h"
#include "imaging/devices/devices.h"
#include "imaging/error.h"
#include "imaging/globals.h"
#include "imaging/screen/identity_palette.h"

namespace hvml::imaging {
namespace {

/// In the colour state of the imaging globals.
constexpr uint16_t kDeviceColorsWereSet = 1 << 4;

/// The current device's table; null, with the imaging error set, unless the device is an indexed one.
ColorTableHandle DeviceTable() {
  const DeviceHandle device = GetCurrentDisplayDevice();
  if ((*device)->type == kIndexedDevice) return MapOf(device).colorTable;
  SetImagingError(Error::kDeviceNotIndexed);
  return nullptr;
}

/// Null, with the imaging error set, when there is no such entry.
ColorTableEntry* EntryAt(std::span<ColorTableEntry> entries, size_t index) {
  // A negative 16-bit index becomes a huge size_t, so this one comparison turns it away too.
  if (index < entries.size()) return &entries[index];
  SetImagingError(Error::kColorOutOfRange);
  return nullptr;
}

void SetEntryFlag(ColorTableEntry& entry, DeviceColorFlags flag, bool on) {
  if (on && (entry.value & flag)) SetImagingError(Error::kColorProtected);
  entry.value = on ? entry.value | flag : entry.value & ~flag;
}

void MarkAsClients(ColorTableEntry& entry) {
  // Keeps the low byte and replaces what is above it: client 3 turns 0x0112 into 0x0312.
  entry.value = (*GetCurrentDisplayDevice())->clientId << 8 | (entry.value & 0xFF);
}

/// Where SetDeviceColorEntries puts one of the entries that it is given.
size_t TargetIndex(int start, std::span<const ColorTableEntry> given, size_t i) {
  // From start 10 the entries go to 10, 11, 12 and so on; a negative start sends an entry with
  // value 0x0105 to index 5.
  return start >= 0 ? start + i : given[i].value & 0xFF;
}

Error CheckTargets(std::span<const ColorTableEntry> colors, int start, std::span<const ColorTableEntry> given) {
  // Runs before anything is written, so a refusal leaves the colours untouched. If several entries
  // fail, the one furthest back decides the error.
  for (size_t i = given.size(); i-- > 0;) {
    const size_t index = TargetIndex(start, given, i);
    if (index >= colors.size()) return Error::kColorOutOfRange;
    if (colors[index].value & kColorIsProtected) return Error::kColorProtected;
  }
  return Error::kNone;
}

}  // namespace

void SetDeviceClientId(int16_t id) {
  if (DeviceTable()) (*GetCurrentDisplayDevice())->clientId = id;
}

void ProtectDeviceColor(int16_t index, bool protect) {
  const ColorTableHandle table = DeviceTable();
  if (!table) return;
  if (ColorTableEntry* entry = EntryAt(EntriesOf(table), index)) SetEntryFlag(*entry, kColorIsProtected, protect);
}

// Unlike protecting, this takes a new seed, so an inverse table built before counts as stale at
// the next search.
void ReserveDeviceColor(int16_t index, bool reserve) {
  const ColorTableHandle table = DeviceTable();
  ColorTableEntry* entry = table ? EntryAt(EntriesOf(table), index) : nullptr;
  if (!entry) return;
  SetEntryFlag(*entry, kColorIsReserved, reserve);
  if (reserve) MarkAsClients(*entry);
  (*table)->seed = NextColorTableSeed();
}

void SetDeviceColorEntries(int16_t start, int16_t last, ColorTableEntry* entries) {
  const ColorTableHandle table = DeviceTable();
  if (!table) return;
  // This stays set even if the targets are refused below.
  if (gLowMemory.imagingReady) OwnGlobals().colorState |= kDeviceColorsWereSet;

  // `last` is an index: 3 means four entries, and -1 or less means none.
  const std::span given(entries, std::max(last + 1, 0));
  const std::span colors = EntriesOf(table);
  if (Failed(Report(CheckTargets(colors, start, given)))) return;
  // Goes upwards, so of two entries aimed at one index the later wins.
  for (size_t i = 0; i < given.size(); ++i) {
    ColorTableEntry* target = EntryAt(colors, TargetIndex(start, given, i));
    if (!target) continue;
    target->rgb = given[i].rgb;
    MarkAsClients(*target);
  }
  (*table)->seed = NextColorTableSeed();
  ShowDeviceColors(GetCurrentDisplayDevice());
}

void CollectColorEntries(ColorTableHandle source, ColorTableHandle result, ColorIndexList* list) {
  const ColorTableHandle deviceTable = DeviceTable();
  if (!deviceTable) return;
  const std::span slots = list->Slots();
  if (Failed(TryResizeHandle(result, ColorLookupTable::BytesFor(slots.size())))) {
    return SetImagingError(Error::kNoMemoryForInverseTable);
  }
  **result = {.lastIndex = list->lastSlot};

  // Fetched after the resize, which may move a block and leave an earlier span dangling.
  const std::span colors = EntriesOf(source ? source : deviceTable);
  for (size_t i = slots.size(); i-- > 0;) {
    const ColorTableEntry* entry = EntryAt(colors, slots[i]);
    (*result)->Entries()[i] = entry ? *entry : ColorTableEntry{};
    if (!entry) slots[i] = ColorIndexList::kNoIndex;
  }
}

void WriteBackColorEntries(ColorTableHandle source, ColorTableHandle target, ColorIndexList* list) {
  const ColorTableHandle deviceTable = DeviceTable();
  if (!deviceTable) return;
  const std::span slots = list->Slots();
  const std::span given = EntriesOf(source);
  const std::span colors = EntriesOf(target ? target : deviceTable);
  // Goes downwards, so of two slots naming one index the earlier wins. Slots beyond the end of a
  // shorter source are left alone.
  for (size_t i = std::min(given.size(), slots.size()); i-- > 0;) {
    if (slots[i] == ColorIndexList::kNoIndex) continue;
    if (ColorTableEntry* entry = EntryAt(colors, slots[i])) *entry = given[i];
  }
  if (!target || target == deviceTable) ShowDeviceColors(GetCurrentDisplayDevice());
  // With the device's table as the implied target, even an out-of-range slot leaves no error
  // behind.
  if (!target) SetImagingError(Error::kNone);
}

}  // namespace hvml::imaging
