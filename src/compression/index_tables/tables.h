// Making and filling colour-index tables in handles.
#pragma once

#include "hvml/image_compression.h"
#include "support/result.h"

namespace hvml::compression {

/// What a table converts from and to.
struct TableKey {
  uint32_t sourceSeed;  ///< 0 for direct colour.
  uint32_t destinationSeed;

  static TableKey Of(const ColorIndexTable& table) { return {table.sourceSeed, table.destinationSeed}; }
  static TableKey For(ColorTableHandle source, DeviceHandle device);

  friend bool operator==(const TableKey&, const TableKey&) = default;
};

/// A table that the caller owns. For direct colour the device is an indexed one.
Result<ColorIndexTableHandle> NewIndexTable(ColorTableHandle source, DeviceHandle device);

void FillEntriesByBrightness(ColorTableHandle source, ColorIndexTableHandle table);
void BuildGrayIndexTable(InverseTableHandle inverse, ColorTableHandle source, ColorIndexTableHandle table);
void BuildIndexConversionTable(InverseTableHandle inverse, ColorTableHandle destination, ColorIndexTableHandle table);

void WidenTableEntries8(ColorIndexTableHandle table);
void WidenTableEntries16(ColorIndexTableHandle table);
void ReverseTableEntryBytes(ColorIndexTableHandle table);

}  // namespace hvml::compression
