// A picture's bytes as they arrive. They may come from a host's routine, so their number is not known beforehand.
#pragma once

#include "imaging/pictures/format.h"
#include "support/byte_reader.h"

namespace hvml::imaging {

/// A failure sticks: from then on the source is left alone, and every read yields zeros.
class PictureStream {
 public:
  /// Fills `bytes`, which are at least one and at most kLargestRead, with those that start at the position.
  using Source = Error (*)(void* context, ByteSpan bytes);
  static constexpr size_t kLargestRead = 16384;
  static constexpr size_t kLargestFields = 256;

  /// `position` is an offset into the picture. Other streams over the same picture may move it too.
  PictureStream(Source source, void* context, int32_t& position)
      : source_(source), context_(context), position_(position) {}

  bool Ok() const { return !Failed(error_); }
  int32_t Position() const { return position_; }
  Error error() const { return error_; }
  void Fail(Error error = Error::kBadParameter) {
    if (Ok()) error_ = error;
  }

  void Read(ByteSpan bytes);
  void Skip(uint32_t count);
  void SkipToEvenOffset() { Skip(position_ & 1); }

  /// The next `count` bytes, at most kLargestFields. They are good until the stream is next used.
  ByteReader Fields(size_t count);

  uint8_t U8() { return Fields(1).U8(); }
  int8_t I8() { return Fields(1).I8(); }
  uint16_t U16() { return Fields(2).U16(); }
  int16_t I16() { return Fields(2).I16(); }
  uint32_t U32() { return Fields(4).U32(); }
  int32_t I32() { return Fields(4).I32(); }
  hvml::Point Point() { return Fields(sizeof(hvml::Point)).Point(); }
  hvml::Rect Rect() { return Fields(sizeof(hvml::Rect)).Rect(); }
  RgbColor Color() { return Fields(sizeof(RgbColor)).Color(); }

 private:
  Source source_;
  void* context_;
  int32_t& position_;
  Error error_ = Error::kNone;
  uint8_t fields_[kLargestFields];
};

PictureHeaderRecord ReadPictureHeader(PictureStream& stream);

/// Steps over the data of an opcode above kOpEnd, whose number tells how much there is.
void SkipExtensionData(PictureStream& stream, uint16_t opcode);

}  // namespace hvml::imaging
