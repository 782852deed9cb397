/*
 * Keeps tables in a fixed array of slots, each empty, held or idle. A held slot has a use count
 * above zero and a locked block; an idle one keeps its key but its block is purgeable, so Find can
 * revive it until it is purged or Make takes the slot. Acquire turns to Make only when Find comes
 * back empty.
 */
#include "codecs/yuv/table_cache.h"

#include <algorithm>

#include "hvml/memory.h"

namespace hvml::codecs::yuv {
namespace {

bool IsPurged(Handle table) { return table && !table.Data(); }

}  // namespace

TableUse TableCache::Find(TableKey key) {
  // Of several slots with the key, the last counts.
  const auto found =
      std::ranges::find_if(slots_.rbegin(), slots_.rend(), [&](const Slot& s) { return s.table && s.key == key; });
  if (found == slots_.rend()) return {};
  Slot& slot = *found;
  if (IsPurged(slot.table)) {
    Empty(slot);
    return {};
  }
  // Only the step from idle to held changes the block's state; further holds just count.
  if (slot.uses++ == 0) {
    MarkHandleUnpurgeable(slot.table);
    LockHandle(slot.table);
  }
  return {static_cast<int>(&slot - slots_.data()), slot.table};
}

Result<TableUse> TableCache::Make(TableKey key, int32_t size) {
  auto slot = std::ranges::find_if(slots_, [](const Slot& s) { return !s.table || IsPurged(s.table); });
  if (slot == slots_.end()) slot = std::ranges::find(slots_, 0u, &Slot::uses);
  if (slot == slots_.end()) return Error::kOutOfMemory;
  // The old table goes before the new one is allocated, so if that fails the slot stays empty.
  Empty(*slot);

  const Handle table = AllocateHandle(size);
  if (!table) return Error::kOutOfMemory;
  LockHandle(table);
  *slot = {table, key, 1};
  return TableUse{static_cast<int>(slot - slots_.begin()), table};
}

void TableCache::Abandon(const TableUse& use) { Empty(slots_[use.slot]); }

void TableCache::Release(TableUse& use) {
  // Clearing the caller's hold first makes a second Release of it do nothing.
  const TableUse held = std::exchange(use, {});
  if (!held) return;
  Slot& slot = slots_[held.slot];
  if (slot.table != held.table || slot.uses == 0 || --slot.uses > 0) return;
  UnlockHandle(slot.table);
  MarkHandlePurgeable(slot.table);
}

void TableCache::FreeAll() {
  for (Slot& slot : slots_) Empty(slot);
}

void TableCache::Empty(Slot& slot) {
  if (slot.table) ReleaseHandle(slot.table);
  slot = {};
}

}  // namespace hvml::codecs::yuv
