#pragma once

#include "hvml/types.h"
#include "support/byte_order.h"
#include "support/bytes.h"

namespace hvml {

/// The one way to read outside data: big-endian fields from a bounded run of bytes.
///
/// Reading past the end yields zeros and sticks, so a parser reads a whole record and asks Ok() once.
class ByteReader {
 public:
  ByteReader() = default;
  ByteReader(ByteView bytes) : bytes_(bytes) {}

  bool Ok() const { return !failed_; }
  bool AtEnd() const { return Remaining() == 0; }
  size_t Position() const { return position_; }
  size_t Remaining() const { return bytes_.size() - position_; }
  ByteView Rest() const { return bytes_.subspan(position_); }

  /// Whether `count` items of `itemBytes` each remain. Ask before allocating for a count that the data gave.
  bool Holds(uint64_t count, size_t itemBytes = 1) const {
    return Ok() && (itemBytes == 0 || count <= Remaining() / itemBytes);
  }

  void Fail() {
    failed_ = true;
    position_ = bytes_.size();
  }

  void Skip(uint64_t count) { Bytes(count); }

  void Seek(uint64_t position) {
    if (failed_ || position > bytes_.size()) return Fail();
    position_ = static_cast<size_t>(position);
  }

  /// The next `count` bytes, or none if fewer remain.
  ByteView Bytes(uint64_t count) {
    if (count > Remaining()) {
      Fail();
      return {};
    }
    const ByteView taken(bytes_.data() + position_, static_cast<size_t>(count));
    position_ += taken.size();
    return taken;
  }

  /// A reader of its own over the next `count` bytes. If fewer remain, both readers fail.
  ByteReader Slice(uint64_t count) {
    ByteReader slice(Bytes(count));
    slice.failed_ = failed_;
    return slice;
  }

  template <std::integral T>
  T Little() {
    const ByteView field = Bytes(sizeof(T));
    return field.empty() ? T{} : LoadLittle<T>(field.data());
  }

  template <std::integral T>
  T Big() {
    return ByteSwapped(Little<T>());
  }

  uint8_t U8() { return Big<uint8_t>(); }
  int8_t I8() { return Big<int8_t>(); }
  uint16_t U16() { return Big<uint16_t>(); }
  int16_t I16() { return Big<int16_t>(); }
  uint32_t U32() { return Big<uint32_t>(); }
  int32_t I32() { return Big<int32_t>(); }
  uint64_t U64() { return Big<uint64_t>(); }

  uint32_t U24() {
    const uint32_t high = U8();
    return high << 16 | U16();
  }

  hvml::Fixed Fixed() { return I32(); }
  hvml::FourCc FourCc() { return U32(); }
  hvml::Point Point() { return {I16(), I16()}; }
  hvml::Rect Rect() { return {I16(), I16(), I16(), I16()}; }
  RgbColor Color() { return {U16(), U16(), U16()}; }

  TransformMatrix3x3 Matrix() {
    TransformMatrix3x3 matrix;
    for (auto& row : matrix.m) {
      for (int32_t& cell : row) cell = I32();
    }
    return matrix;
  }

  /// A length byte and that many characters.
  std::string_view PString() { return AsText(Bytes(U8())); }

 private:
  ByteView bytes_;
  size_t position_ = 0;
  bool failed_ = false;
};

}  // namespace hvml
