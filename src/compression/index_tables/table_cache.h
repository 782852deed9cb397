// Sharing colour-index tables among their users, and keeping them for the next.
#pragma once

#include "hvml/image_compression.h"

namespace hvml::compression {

Error BuildColorIndexTable(ColorTableHandle source, DeviceHandle device, ColorIndexTableHandle* table, Word reserved,
                           uint16_t* outcome);
Error AcquireColorIndexTable(ColorTableHandle source, DeviceHandle device, ColorIndexTableHandle* table, Word reserved,
                             uint16_t* outcome);
Error ReleaseColorIndexTable(ColorIndexTableHandle table);
Error LockColorIndexTable(ColorIndexTableHandle table, bool lock);

Error MakeColorIndexTable(DeviceHandle device, ColorIndexCacheEntry** entry);
Error DisposeColorIndexTable(ColorIndexCacheEntry* entry);

void DropPurgedIndexTables();
/// Tables that are still in use stay.
void DropUnusedIndexTables();
void ForgetIndexTableCache();

}  // namespace hvml::compression
