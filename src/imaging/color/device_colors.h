// Editing the entries of the current device's colour table. All of these need an indexed device.
#pragma once

#include "hvml/color.h"

namespace hvml::imaging {

void SetDeviceClientId(int16_t id);
void ProtectDeviceColor(int16_t index, bool protect);
void ReserveDeviceColor(int16_t index, bool reserve);
void SetDeviceColorEntries(int16_t start, int16_t last, ColorTableEntry* entries);
void CollectColorEntries(ColorTableHandle source, ColorTableHandle result, ColorIndexList* list);
void WriteBackColorEntries(ColorTableHandle source, ColorTableHandle target, ColorIndexList* list);

}  // namespace hvml::imaging
