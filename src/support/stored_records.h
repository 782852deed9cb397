// The byte order of records that movies and pictures store whole. Each is converted where it lies, and only as far as
// its block reaches, whatever length it claims.
#pragma once

#include "support/field_swapper.h"

namespace hvml {

void SwapRegionToHost(ByteSpan region);
void SwapRegionToFile(ByteSpan region);

void SwapColorTableToHost(ByteSpan table);
void SwapColorTableToFile(ByteSpan table);
/// The same for a table within another record.
void SwapColorTable(FieldSwapper& fields);

/// With the colour table that follows it, if any. Its extensions are big-endian everywhere.
void SwapImageDescriptionToHost(ByteSpan description);
void SwapImageDescriptionToFile(ByteSpan description);

}  // namespace hvml
