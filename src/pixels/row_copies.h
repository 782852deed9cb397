// Plain copies of a run of pixels from one row in memory to another, each made for its pair of formats.
#pragma once

#include "pixels/device_colors.h"

namespace hvml::pixels {

/// The columns count from the start of each row. Only the translating copies look at `table`.
using RowCopy = void (*)(const uint8_t* sourceRow, int sourceColumn, uint8_t* row, int column, int count,
                         const PixelTable& table);

/// From 8 bits up the two runs may overlap in any way; below that, the destination must not start further right.
RowCopy SameFormatRowCopy(PixelFormat format);

// These answer null for a pair that has no routine of its own.

RowCopy ConvertingRowCopy(PixelFormat direct, PixelFormat to);
RowCopy TranslatingRowCopy(PixelFormat indexed, PixelFormat to);

}  // namespace hvml::pixels
