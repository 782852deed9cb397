// Working out the entries of colour-index tables: for each source colour, a pattern of destination pixels.
#pragma once

#include <span>

#include "imaging/color/inverse_table.h"

namespace hvml::compression {

inline constexpr size_t kIndexedEntryCount = 256;
/// Five bits of red, five of green and four of blue.
inline constexpr size_t kDirectEntryCount = 1 << 14;

using TableEntries = std::span<uint32_t>;
using Colors = std::span<const ColorTableEntry>;

// These three fill the entries of the first 256 colours, as far as there are entries for them. A colour that the
// destination shows exactly is never dithered.

/// Four rows of eight one-bit pixels to an entry.
void FillOneBitEntries(Colors source, TableEntries entries);

/// Sixteen four-bit pixels to a colour, in two entries, the first pixel in the top bits. `destination` holds the
/// colours that `inverse` finds; without them every colour is dithered.
void FillFourBitEntries(Colors source, Colors destination, const imaging::InverseTableView& inverse,
                        TableEntries entries);

/// The same from the standard 256 greys to the standard 16.
void FillGrayEntries(size_t sourceCount, TableEntries entries);

/// An entry for each direct colour: a one-bit pattern for a destination of two colours, eight four-bit pixels for one
/// of sixteen, and otherwise four eight-bit pixels, of which the low byte is the nearest colour. An entry whose key
/// takes in a colour of the destination is that colour, undithered.
void FillDirectEntries(Colors destination, int32_t destinationSeed, const imaging::InverseTableView& inverse,
                       TableEntries entries);

}  // namespace hvml::compression
