/*
 * Shares colour-index tables through a cache of sixteen entries, found by the seeds of source and
 * destination. Building a table either adds a use to a cached one or makes a new one; releasing
 * the last use leaves the table cached but purgeable, so a later request may revive it. When every
 * entry is in use, a new table is handed out uncached and belongs to its caller alone, which
 * ReleaseColorIndexTable tells by finding no entry for it.
 */
#include "compression/index_tables/table_cache.h"

#include <array>

#include "compression/index_tables/tables.h"
#include "core/handles.h"
#include "imaging/error.h"

namespace hvml::compression {
namespace {

// kRecentlyUsed gives an idle table a second chance: it is passed over until a search has cleared
// the bits.
enum CacheEntryFlags : uint16_t {
  kRecentlyUsed = 0x2000,
  kInOrdinaryMemory = 0x4000,
};

using Entry = ColorIndexCacheEntry;

std::array<Entry, 16> gCache{};

Entry* FindEntry(auto matches) {
  const auto entry = std::ranges::find_if(gCache, matches);
  return entry == gCache.end() ? nullptr : &*entry;
}

// A handle whose block is null has been purged: the entry still owns the handle but no longer has
// a table.
bool HoldsTable(const Entry& entry) { return entry.table && *entry.table; }

Entry* EntryOf(ColorIndexTableHandle table) {
  return table ? FindEntry([&](const Entry& entry) { return entry.table == table; }) : nullptr;
}

Entry* EntryFor(const TableKey& key) {
  return FindEntry([&](const Entry& entry) { return HoldsTable(entry) && TableKey::Of(**entry.table) == key; });
}

void Evict(Entry& entry) {
  // A purged table's handle is still released, as only its block is gone.
  if (entry.table) ReleaseHandle(entry.table);
  entry = {};
}

/// Null when every table is in use.
Entry* EntryToReplace() {
  // Vacant and purged entries go first, then idle ones not used lately. If all sixteen are idle
  // but recent, clearing the bits makes the first one stale, and it is taken.
  if (Entry* vacant = FindEntry([](const Entry& entry) { return !HoldsTable(entry); })) return vacant;

  const auto isStale = [](const Entry& entry) { return entry.useCount == 0 && !(entry.flags & kRecentlyUsed); };
  if (Entry* stale = FindEntry(isStale)) return stale;
  for (Entry& entry : gCache) entry.flags &= ~kRecentlyUsed;
  return FindEntry(isStale);
}

Result<ColorIndexTableHandle> UseTable(ColorTableHandle source, DeviceHandle device) {
  if (Entry* cached = EntryFor(TableKey::For(source, device))) {
    // The last release made the table purgeable, so its first new user must pin it again.
    if (cached->useCount++ == 0) MarkHandleUnpurgeable(cached->table);
    cached->flags |= kRecentlyUsed;
    return cached->table;
  }

  // Made before an entry is chosen, so that a failure evicts nothing.
  const ColorIndexTableHandle table = TRY(NewIndexTable(source, device));
  if (Entry* entry = EntryToReplace()) {
    Evict(*entry);
    *entry = {.table = table, .useCount = 1, .flags = kInOrdinaryMemory | kRecentlyUsed};
  }
  return table;
}

uint16_t OutcomeOf(ColorIndexTableHandle table) {
  return table && !((*table)->flags & kIndexTableIsIdentity) ? kIndexTableConverts : 0;
}

DeviceHandle OrCurrent(DeviceHandle device) { return device ? device : GetCurrentDisplayDevice(); }

}  // namespace

Error BuildColorIndexTable(ColorTableHandle source, DeviceHandle device, ColorIndexTableHandle* table, Word,
                           uint16_t* outcome) {
  if (outcome) *outcome = 0;
  if (!table) return Error::kBadParameter;
  *table = nullptr;
  device = OrCurrent(device);
  // Clears an error left by earlier calls, which InverseTableOf could otherwise report as its own.
  imaging::SetImagingError(Error::kNone);

  const bool isOntoDirect = (*(*device)->pixelMap)->pixelType == kDirectPixels;
  // Direct colours onto a direct device need no table: success with a null `table` and outcome 0.
  if (isOntoDirect && TableKey::For(source, device).sourceSeed == 0) return Error::kNone;

  *table = TRY(UseTable(source, device));
  if (outcome) *outcome = OutcomeOf(*table);
  return Error::kNone;
}

Error AcquireColorIndexTable(ColorTableHandle source, DeviceHandle device, ColorIndexTableHandle* table, Word reserved,
                             uint16_t* outcome) {
  if (!table) return Error::kBadParameter;
  // `table` is also an input. A held table that still fits is kept without another use being
  // counted; one that is purged or no longer fits is released first.
  if (const ColorIndexTableHandle held = *table) {
    if (*held && TableKey::Of(**held) == TableKey::For(source, OrCurrent(device))) {
      if (outcome) *outcome = OutcomeOf(held);
      return Error::kNone;
    }
    ReleaseColorIndexTable(held);
  }

  TRY(BuildColorIndexTable(source, device, table, reserved, outcome));
  // New to this caller, even if it came from the cache.
  if (outcome) *outcome |= kIndexTableIsNew;
  return Error::kNone;
}

Error ReleaseColorIndexTable(ColorIndexTableHandle table) {
  Entry* entry = EntryOf(table);
  if (!entry) {
    if (table) ReleaseHandle(table);
  } else if (entry->useCount > 0 && --entry->useCount == 0) {
    // The last user's leftover locks go with it, since a locked block could not be purged.
    entry->lockCount = 0;
    UnlockHandle(table);
    MarkHandlePurgeable(table);
  }
  return Error::kNone;
}

Error LockColorIndexTable(ColorIndexTableHandle table, bool lock) {
  if (!table) return Error::kBadParameter;
  if (!*table) return Error::kHandleLocked;

  if (Entry* entry = EntryOf(table)) {
    // Locks nest: after two locks and one unlock the count is 1 and the table stays locked. Tables
    // outside the cache have no count and follow `lock` directly.
    entry->lockCount = std::max(entry->lockCount + (lock ? 1 : -1), 0);
    lock = entry->lockCount > 0;
  }
  lock ? LockHandle(table) : UnlockHandle(table);
  return Error::kNone;
}

Error MakeColorIndexTable(DeviceHandle device, ColorIndexCacheEntry** entry) {
  if (!entry) return Error::kBadParameter;
  *entry = nullptr;
  ColorIndexTableHandle table = nullptr;
  // A null source asks for the table of direct colours. The caller gets the cache entry itself, so
  // a table that found no place there is released and the call fails.
  TRY(BuildColorIndexTable(nullptr, device, &table, 0, nullptr));

  *entry = EntryOf(table);
  if (*entry) return Error::kNone;
  ReleaseColorIndexTable(table);
  return Error::kFailed;
}

Error DisposeColorIndexTable(ColorIndexCacheEntry* entry) {
  return entry ? ReleaseColorIndexTable(entry->table) : Error::kBadParameter;
}

void DropPurgedIndexTables() {
  for (Entry& entry : gCache) {
    if (!HoldsTable(entry)) Evict(entry);
  }
}

void DropUnusedIndexTables() {
  for (Entry& entry : gCache) {
    if (entry.useCount == 0) Evict(entry);
  }
}

// Releases no handle, unlike the two functions above. A table still held is from then on treated
// as uncached.
void ForgetIndexTableCache() { gCache = {}; }

}  // namespace hvml::compression
