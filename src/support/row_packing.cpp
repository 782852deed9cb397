#include "support/row_packing.h"

namespace hvml {
namespace {

/// Two equal bytes are cheaper inside a literal packet.
constexpr size_t kShortestRun = 3;

bool StartsRun(ByteView bytes) { return bytes.size() >= kShortestRun && bytes[0] == bytes[1] && bytes[1] == bytes[2]; }

size_t PackRun(ByteView bytes, ByteWriter& packed) {
  const size_t limit = std::min(bytes.size(), kMaxPacketBytes);
  size_t length = kShortestRun;
  while (length < limit && bytes[length] == bytes[0]) ++length;
  packed.U8(static_cast<uint8_t>(1 - length));
  packed.U8(bytes[0]);
  return length;
}

size_t PackLiterals(ByteView bytes, ByteWriter& packed) {
  const size_t limit = std::min(bytes.size(), kMaxPacketBytes);
  size_t length = 1;
  while (length < limit && !StartsRun(bytes.subspan(length))) ++length;
  packed.U8(static_cast<uint8_t>(length - 1));
  packed.Bytes(bytes.first(length));
  return length;
}

}  // namespace

void PackRow(ByteView row, ByteWriter& packed) {
  while (!row.empty()) row = row.subspan(StartsRun(row) ? PackRun(row, packed) : PackLiterals(row, packed));
}

void UnpackRow(ByteReader& packed, ByteSpan row) {
  while (!row.empty()) {
    const int count = packed.I8();
    const size_t length = std::min<size_t>(std::abs(count) + 1, row.size());
    const ByteView data = packed.Bytes(count < 0 ? 1 : length);
    if (!packed.Ok()) break;
    if (count < 0) {
      std::memset(row.data(), data[0], length);
    } else {
      std::memmove(row.data(), data.data(), length);
    }
    row = row.subspan(length);
  }
  std::ranges::fill(row, 0);
}

}  // namespace hvml
