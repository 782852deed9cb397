#pragma once

#include "hvml/types.h"
#include "support/buffer.h"
#include "support/byte_order.h"
#include "support/bytes.h"

namespace hvml {

/// Writes big-endian fields, into a given run of bytes or into memory of its own that grows.
///
/// Running out of room sticks and drops everything after it, so a writer writes a whole record and asks Ok() once.
class ByteWriter {
 public:
  ByteWriter() : grows_(true) {}
  explicit ByteWriter(ByteSpan destination) : room_(destination) {}

  bool Ok() const { return !failed_; }
  size_t Size() const { return size_; }
  ByteSpan Written() const { return room_.first(size_); }

  /// Room for the next `count` bytes, for the caller to fill; none if it cannot be had.
  ByteSpan Claim(size_t count) {
    if (count > room_.size() - size_ && !Grow(count)) return {};
    size_ += count;
    return {room_.data() + size_ - count, count};
  }

  void Bytes(ByteView bytes) {
    if (const ByteSpan room = Claim(bytes.size()); !room.empty()) std::memcpy(room.data(), bytes.data(), room.size());
  }

  void Zeros(size_t count) {
    if (const ByteSpan room = Claim(count); !room.empty()) std::memset(room.data(), 0, room.size());
  }

  template <std::integral T>
  void Little(std::type_identity_t<T> value) {
    if (const ByteSpan room = Claim(sizeof(T)); !room.empty()) StoreLittle<T>(room.data(), value);
  }

  template <std::integral T>
  void Big(std::type_identity_t<T> value) {
    Little<T>(ByteSwapped(value));
  }

  /// Overwrites a field written earlier, such as a length that is known only at the end.
  template <std::integral T>
  void Patch(size_t position, std::type_identity_t<T> value) {
    if (position <= size_ && sizeof(T) <= size_ - position) StoreBig<T>(room_.data() + position, value);
  }

  void U8(uint8_t value) { Big<uint8_t>(value); }
  void U16(uint16_t value) { Big<uint16_t>(value); }
  void I16(int16_t value) { Big<int16_t>(value); }
  void U32(uint32_t value) { Big<uint32_t>(value); }
  void I32(int32_t value) { Big<int32_t>(value); }
  void U64(uint64_t value) { Big<uint64_t>(value); }

  void U24(uint32_t value) {
    U8(static_cast<uint8_t>(value >> 16));
    U16(static_cast<uint16_t>(value));
  }

  void Fixed(hvml::Fixed value) { I32(value); }
  void FourCc(hvml::FourCc code) { U32(code); }
  void Point(hvml::Point point);
  void Rect(const hvml::Rect& rect);
  void Color(const RgbColor& color);
  void Matrix(const TransformMatrix3x3& matrix);

  /// A length byte and the first 255 characters at most.
  void PString(std::string_view text);

 private:
  bool Grow(size_t count);

  Buffer<uint8_t> memory_;
  ByteSpan room_;
  size_t size_ = 0;
  bool grows_ = false;
  bool failed_ = false;
};

}  // namespace hvml
