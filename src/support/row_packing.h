// The run-length scheme of the pixel rows in pictures: packets that each start with a signed count byte n.
// From 0 up, n + 1 literal bytes follow; below 0, one byte follows and stands for 1 - n copies of itself.
#pragma once

#include "support/byte_reader.h"
#include "support/byte_writer.h"

namespace hvml {

/// The most bytes that a packer puts in one packet.
inline constexpr size_t kMaxPacketBytes = 128;

constexpr size_t MaxPackedRowSize(size_t rowBytes) {
  return rowBytes + (rowBytes + kMaxPacketBytes - 1) / kMaxPacketBytes;
}

void PackRow(ByteView row, ByteWriter& packed);

/// Fills the row, reading no more than that takes, even in the middle of a packet. If the data run out first, the
/// reader fails and the rest of the row is zeros.
void UnpackRow(ByteReader& packed, ByteSpan row);

// The same for units of two bytes. A packet's count is still one byte, and a row's odd last byte is not packed.

void PackWordRow(ByteView row, ByteWriter& packed);
void UnpackWordRow(ByteReader& packed, ByteSpan row);

}  // namespace hvml
