/*
 * Makes colour-index tables and fills them by the kind of source and the depth of the destination.
 * NewIndexTable derives the key, allocates room for the entries, makes the device current and
 * picks one of four ways to fill them. The filling functions can also be called on a caller's own
 * table, so they take the number of entries from the handle's size.
 */
#include "compression/index_tables/tables.h"

#include "compression/descriptions/descriptions.h"
#include "compression/index_tables/entries.h"
#include "imaging/color/color_mapping.h"
#include "imaging/color/color_tables.h"
#include "imaging/devices/devices.h"
#include "imaging/error.h"
#include "imaging/scopes.h"
#include "support/byte_order.h"

namespace hvml::compression {
namespace {

TableEntries EntriesOf(ColorIndexTableHandle table) {
  // The room is measured, not assumed: 1024 bytes after the header are 256 entries, and a handle
  // too short for the header has none.
  const size_t bytes = BytesOf(table).size();
  if (bytes < sizeof(ColorIndexTable)) return {};
  return {(*table)->Entries(), (bytes - sizeof(ColorIndexTable)) / sizeof(uint32_t)};
}

void ChangeEntries(ColorIndexTableHandle table, uint32_t (*change)(uint32_t)) {
  const TableEntries entries = EntriesOf(table);
  // Stops at 256 entries even in a longer table.
  for (uint32_t& entry : entries.first(std::min(entries.size(), kIndexedEntryCount))) entry = change(entry);
}

bool IsBuilt(InverseTableHandle inverse) {
  return inverse && *inverse && imaging::IsBuiltFor(inverse, (*inverse)->seed);
}

// Direct colours need 16384 entries and a spare. A four-bit destination takes two entries for each
// of 256 colours, 512 in all; other depths take one.
size_t EntryCountFor(bool isDirect, int destinationDepth) {
  if (isDirect) return kDirectEntryCount + 1;  // The last is spare.
  return destinationDepth == 4 ? 2 * kIndexedEntryCount : kIndexedEntryCount;
}

Result<InverseTableHandle> InverseTableOf(DeviceHandle device) {
  if (imaging::FreshInverseTable(device)) return (*device)->inverseTable;
  // Making the inverse table can fail without an imaging error being set, and that must not come
  // out as success.
  return Failed(imaging::ImagingError()) ? imaging::ImagingError() : Error::kNoMemoryForInverseTable;
}

/// Gives each index the current device's value for its colour.
void FillPixelValues(ColorTableHandle source, int destinationDepth, ColorIndexTableHandle table) {
  const Colors colors = imaging::EntriesOf(source);
  bool isIdentity = true;
  for (size_t index = std::min(colors.size(), kIndexedEntryCount); index-- > 0;) {
    const uint32_t value = imaging::RgbToColorIndex(&colors[index].rgb);
    (*table)->Entries()[index] = value;
    isIdentity = isIdentity && value == index;
  }
  // Identity is judged on the plain values, before widening: index 5 with value 5 is stored as
  // 0x05050505 for eight-bit pixels and would no longer match.
  if (isIdentity) (*table)->flags |= kIndexTableIsIdentity;
  if (destinationDepth == 16) WidenTableEntries16(table);
  if (destinationDepth == 8) WidenTableEntries8(table);
}

/// The colours that `inverse` finds, when it is the current device's: they tell which colours need no dither.
Colors CurrentDeviceColorsFor(InverseTableHandle inverse) {
  const DeviceHandle device = imaging::GetCurrentDisplayDevice();
  if (!device || !*device || !(*device)->pixelMap) return {};
  const ColorTableHandle colors = imaging::MapOf(device).colorTable;
  // Only equal seeds show that the inverse table was made from these colours. Without colours to
  // compare, FourBitPattern dithers everything.
  if (!colors || !*colors || (*colors)->seed != (*inverse)->seed) return {};
  return imaging::EntriesOf(colors);
}

}  // namespace

// Tables are told apart by seed alone, so colours that change under the same seed give the same
// key. Source 0 stands for direct colours, which a null or purged table also means. A destination
// without a table is known by its bits: three components of 8 make 24, of 5 make 15.
TableKey TableKey::For(ColorTableHandle source, DeviceHandle device) {
  const PixelMapRecord& map = **(*device)->pixelMap;
  const int32_t sourceSeed = source && *source ? (*source)->seed : 0;
  const int32_t destinationSeed = map.colorTable ? (*map.colorTable)->seed : map.componentCount * map.componentSize;
  return {static_cast<uint32_t>(IsDirectColorSeed(sourceSeed) ? 0 : sourceSeed),
          static_cast<uint32_t>(destinationSeed)};
}

Result<ColorIndexTableHandle> NewIndexTable(ColorTableHandle source, DeviceHandle device) {
  HandleLock sourceLock(source);
  const TableKey key = TableKey::For(source, device);
  const bool isDirect = key.sourceSeed == 0;
  const int depth = (*(*device)->pixelMap)->pixelSize;

  // Owned until Take, so that a failure to get the inverse table frees it.
  OwnedHandleTo<ColorIndexTable> made(
      AllocateRecordHandle<ColorIndexTable>(EntryCountFor(isDirect, depth) * sizeof(uint32_t)));
  if (!made) return Error::kOutOfMemory;
  const ColorIndexTableHandle table = made.Get();
  **table = {.sourceSeed = key.sourceSeed, .destinationSeed = key.destinationSeed};

  // Must come before the filling: FillPixelValues and CurrentDeviceColorsFor both read the current
  // device.
  DeviceScope deviceScope(device);
  if (isDirect) {
    BuildIndexConversionTable(TRY(InverseTableOf(device)), (*(*device)->pixelMap)->colorTable, table);
  } else if (depth == 1) {
    FillEntriesByBrightness(source, table);
  } else if (depth == 4) {
    BuildGrayIndexTable(TRY(InverseTableOf(device)), source, table);
  } else {
    FillPixelValues(source, depth, table);
  }
  return made.Take();
}

// Needs no inverse table, as brightness alone picks the one-bit pattern.
void FillEntriesByBrightness(ColorTableHandle source, ColorIndexTableHandle table) {
  FillOneBitEntries(imaging::EntriesOf(source), EntriesOf(table));
}

void BuildGrayIndexTable(InverseTableHandle inverse, ColorTableHandle source, ColorIndexTableHandle table) {
  const Colors colors = imaging::EntriesOf(source);
  if (colors.empty() || !IsBuilt(inverse)) return;
  // From the standard 256 greys to the standard 16, the pattern is worked out from the index
  // without a lookup. Index 0 gives pixels of 0 and index 255 pixels of 15, while 128 has a
  // darkness of 120 and alternates between 7 and 8, its first entry being 0x78788787.
  if (FormatOfDepth((*source)->seed) == PixelFormat::kGray8 && FormatOfDepth((*inverse)->seed) == PixelFormat::kGray4) {
    FillGrayEntries(colors.size(), EntriesOf(table));
  } else {
    FillFourBitEntries(colors, CurrentDeviceColorsFor(inverse), imaging::InverseTableView::Of(**inverse),
                       EntriesOf(table));
  }
}

// Here the colours are the destination's, and their number chooses the pattern: one-bit for 2,
// four-bit for 16, eight-bit otherwise. With no colours or an inverse table that is not built, the
// entries are left as they were.
void BuildIndexConversionTable(InverseTableHandle inverse, ColorTableHandle destination, ColorIndexTableHandle table) {
  const Colors colors = imaging::EntriesOf(destination);
  if (colors.empty() || !IsBuilt(inverse)) return;
  FillDirectEntries(colors, (*destination)->seed, imaging::InverseTableView::Of(**inverse), EntriesOf(table));
}

// Keeps the low byte and repeats it over four pixels: 0x12 becomes 0x12121212. A second call
// changes nothing.
void WidenTableEntries8(ColorIndexTableHandle table) {
  ChangeEntries(table, [](uint32_t entry) { return (entry & 0xFF) * 0x01010101; });
}

// Keeps the low half and repeats it over two pixels: 0x1234 becomes 0x12341234.
void WidenTableEntries16(ColorIndexTableHandle table) {
  ChangeEntries(table, [](uint32_t entry) { return (entry & 0xFFFF) * 0x00010001; });
}

// 0x11223344 becomes 0x44332211, and a second call restores it.
void ReverseTableEntryBytes(ColorIndexTableHandle table) { ChangeEntries(table, ByteSwapped<uint32_t>); }

}  // namespace hvml::compression
