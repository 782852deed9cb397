/*
 * Creates, copies and looks up colour tables held in handles, and hands out the seeds that tell
 * one set of colours from another. GetColorTableById prefers a resource and falls back on a
 * built-in table. Inside, failures travel as a Result, which ValueOrReport unpacks at the public
 * functions. Existing tables are read through EntriesOf, which bounds the entries by the block's
 * real size.
 */
#include "imaging/color/color_tables.h"

#include "core/low_memory/low_memory.h"
#include "hvml/resources.h"
#include "imaging/blocks.h"
#include "imaging/color/standard_tables.h"
#include "imaging/error.h"
#include "support/checked.h"

namespace hvml::imaging {
namespace {

bool NamesBuiltInTable(int32_t seed) { return seed >= 0 && seed < kFirstFreeSeed; }

Result<ColorTableHandle> TableOfEntries(std::span<const ColorTableEntry> entries, int32_t seed, uint16_t flags) {
  const ColorTableHandle table = AllocColorTable(entries.size(), seed, flags);
  if (!table) return Error::kOutOfMemory;
  std::ranges::copy(entries, (*table)->Entries().begin());
  return table;
}

/// Takes the resource over, or a copy of it if its file is read-only.
Result<ColorTableHandle> TableOfResource(Handle resource, int16_t id) {
  LoadResourceDataForHandle(resource);
  ColorTableHandle table = resource.As<ColorLookupTable>();
  if (BytesOf(resource).size() < sizeof(ColorLookupTable) || (*table)->lastIndex < 0 ||
      EntriesOf(table).size() < (*table)->Count()) {
    FreeResourceHandle(resource);
    return Error::kBadParameter;
  }

  const bool copied = ResourceFileAttributes(OwningResourceFileOfHandle(resource)) & kResourceFileReadOnly;
  if (copied) {
    table = CopyColorTable(table);
    FreeResourceHandle(resource);
    if (!table) return Error::kOutOfMemory;
  } else {
    DetachResourceHandle(resource);
  }
  MarkHandleUnpurgeable(table);
  // Only a copy made under a built-in id keeps the seed stored in the resource. Other tables get a
  // new one, so that an inverse table built for other colours does not pass for theirs.
  if (!copied || !NamesBuiltInTable(id)) (*table)->seed = NextColorTableSeed();
  return table;
}

Result<ColorTableHandle> BuiltInTable(int16_t id) {
  const std::optional<StandardColorTable> table = MakeStandardTable(id, gLowMemory.highlightColor);
  if (!table) return Error::kNoSuchColorTable;
  return TableOfEntries(table->Entries(), table->seed ? *table->seed : NextColorTableSeed(), kDeviceColorTable);
}

}  // namespace

std::span<ColorTableEntry> EntriesOf(ColorTableHandle table) {
  const size_t bytes = table && *table ? ReadableBytes(table) : 0;
  if (bytes < sizeof(ColorLookupTable)) return {};
  // A header claiming 256 entries in a block with room for 16 gives 16. For a handle that is not
  // live the size is unlimited, so its header decides.
  const size_t held = (bytes - sizeof(ColorLookupTable)) / sizeof(ColorTableEntry);
  return (*table)->Entries().first(std::min((*table)->Count(), held));
}

ColorTableHandle AllocColorTable(int count, int32_t seed, uint16_t flags) {
  const ColorTableHandle table = AllocateClearedHandle(ColorLookupTable::BytesFor(count)).As<ColorLookupTable>();
  // The header holds the last index, not the count: 256 entries give 255, and none give -1.
  if (table) **table = {seed, flags, static_cast<int16_t>(count - 1)};
  return table;
}

ColorTableHandle CopyColorTable(ColorTableHandle table) {
  // Allocating the copy could move the source before its entries are read. A caller's own pointer
  // posing as a handle is not locked.
  const HandleLock lock(memory::IsLiveHandle(table) ? table : nullptr);
  return ValueOrReport(TableOfEntries(EntriesOf(table), (*table)->seed, (*table)->flags));
}

ColorTableHandle GetColorTableById(int16_t id) {
  const Handle resource = ResourceByTypeAndIdInChain("clut"_cc, id);
  return ValueOrReport(resource ? TableOfResource(resource, id) : BuiltInTable(id));
}

void FreeColorTableHandle(ColorTableHandle table) { ReleaseHandles(table); }

int32_t NextColorTableSeed() {
  const int32_t next = WrappingAdd(gLowMemory.colorTableSeed, 1);
  // Past the largest value the count wraps to the negatives; on reaching 0 it jumps to
  // kFirstFreeSeed, leaving the built-in seeds alone.
  return gLowMemory.colorTableSeed = NamesBuiltInTable(next) ? kFirstFreeSeed : next;
}

}  // namespace hvml::imaging
