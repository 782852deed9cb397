#include "support/row_packing.h"

namespace hvml {
namespace {

/// Two equal units are cheaper inside a literal packet.
constexpr size_t kShortestRun = 3;

template <size_t kUnit>
struct Packets {
  static size_t Count(ByteView bytes) { return bytes.size() / kUnit; }

  static bool Repeats(ByteView bytes, size_t index) {
    return std::memcmp(bytes.data(), bytes.data() + index * kUnit, kUnit) == 0;
  }

  static bool StartsRun(ByteView bytes) {
    return Count(bytes) >= kShortestRun && Repeats(bytes, 1) && Repeats(bytes, 2);
  }

  static size_t PackRun(ByteView bytes, ByteWriter& packed) {
    const size_t limit = std::min(Count(bytes), kMaxPacketBytes);
    size_t length = kShortestRun;
    while (length < limit && Repeats(bytes, length)) ++length;
    packed.U8(static_cast<uint8_t>(1 - length));
    packed.Bytes(bytes.first(kUnit));
    return length * kUnit;
  }

  static size_t PackLiterals(ByteView bytes, ByteWriter& packed) {
    const size_t limit = std::min(Count(bytes), kMaxPacketBytes);
    size_t length = 1;
    while (length < limit && !StartsRun(bytes.subspan(length * kUnit))) ++length;
    packed.U8(static_cast<uint8_t>(length - 1));
    packed.Bytes(bytes.first(length * kUnit));
    return length * kUnit;
  }

  static void Pack(ByteView row, ByteWriter& packed) {
    while (Count(row) > 0) row = row.subspan(StartsRun(row) ? PackRun(row, packed) : PackLiterals(row, packed));
  }

  static void Unpack(ByteReader& packed, ByteSpan row) {
    while (!row.empty()) {
      const int count = packed.I8();  // NOLINT(bugprone-signed-char-misuse): the sign tells a run from literals.
      const size_t length = std::min<size_t>((std::abs(count) + 1) * kUnit, row.size());
      const ByteView data = packed.Bytes(count < 0 ? kUnit : length);
      if (!packed.Ok()) break;
      if (count >= 0) {
        std::memmove(row.data(), data.data(), length);
      } else if constexpr (kUnit == 1) {
        std::memset(row.data(), data[0], length);
      } else {
        for (size_t i = 0; i < length; ++i) row[i] = data[i % kUnit];
      }
      row = row.subspan(length);
    }
    std::ranges::fill(row, 0);
  }
};

}  // namespace

void PackRow(ByteView row, ByteWriter& packed) { Packets<1>::Pack(row, packed); }
void UnpackRow(ByteReader& packed, ByteSpan row) { Packets<1>::Unpack(packed, row); }
void PackWordRow(ByteView row, ByteWriter& packed) { Packets<2>::Pack(row, packed); }
void UnpackWordRow(ByteReader& packed, ByteSpan row) { Packets<2>::Unpack(packed, row); }

}  // namespace hvml
