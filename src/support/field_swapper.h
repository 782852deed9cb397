#pragma once

#include <algorithm>

#include "support/byte_order.h"
#include "support/bytes.h"
#include "support/roman_text.h"

namespace hvml {

/// Walks over a stored record and turns its fields into host form, or back, where they lie.
/// A field that would pass the end is left alone and reads as zero, and so does every field after it.
class FieldSwapper {
 public:
  enum Direction { kToHost, kToFile };

  explicit FieldSwapper(ByteSpan bytes, Direction direction = kToHost) : bytes_(bytes), direction_(direction) {}

  bool AtEnd() const { return position_ == bytes_.size(); }
  size_t Position() const { return position_; }
  size_t Remaining() const { return bytes_.size() - position_; }

  /// The next `count` bytes, or as many as there are.
  ByteSpan Take(uint64_t count) {
    const ByteSpan taken = bytes_.subspan(position_, static_cast<size_t>(std::min<uint64_t>(count, Remaining())));
    position_ += taken.size();
    return taken;
  }

  /// The next `count` bytes, or as many as there are, to be walked on their own in the same direction.
  FieldSwapper Part(uint64_t count) { return FieldSwapper(Take(count), direction_); }

  void Skip(uint64_t count) { Take(count); }
  void SkipToEven() { Skip(position_ % 2); }

  /// Reverses a field of any size; false if it is not all there.
  bool Reverse(size_t size) {
    const ByteSpan field = Take(size);
    if (field.size() < size) return false;
    std::ranges::reverse(field);
    return true;
  }

  // Each of these converts one field and answers its value.

  uint8_t Byte() { return Field<uint8_t>(); }
  int16_t Short() { return Field<int16_t>(); }
  uint16_t Count() { return Field<uint16_t>(); }
  uint32_t Long() { return Field<uint32_t>(); }

  void Shorts(uint32_t count) {
    for (; count > 0 && !AtEnd(); --count) Short();
  }

  void Longs(uint32_t count) {
    for (; count > 0 && !AtEnd(); --count) Long();
  }

  void Rect() { Shorts(4); }
  /// Between the platform's characters and the host's.
  void Text(size_t count) {
    const ByteSpan text = Take(count);
    direction_ == kToHost ? ConvertPlatformTextToAnsi(text) : ConvertAnsiTextToPlatform(text);
  }
  void PString() { Text(Byte()); }

 private:
  template <std::integral T>
  T Field() {
    if (!Reverse(sizeof(T))) return T{};
    const uint8_t* field = &bytes_[position_ - sizeof(T)];
    return direction_ == kToHost ? LoadLittle<T>(field) : LoadBig<T>(field);
  }

  ByteSpan bytes_;
  Direction direction_;
  size_t position_ = 0;
};

}  // namespace hvml
