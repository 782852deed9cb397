// The data of a compressed image that a picture holds, brought to its codec through a buffer smaller than they are.
//
// The codec asks for bytes from a place in the buffer on, and the buffer is refilled from the picture when fewer are
// there; or it asks to move, either way, and the stream follows it in the buffer, in the picture, or in both.
#pragma once

#include "hvml/errors.h"
#include "support/bytes.h"
#include "support/result.h"

namespace hvml::compression {

/// The picture, from the byte after those that the stream has taken from it.
struct ImageDataSource {
  /// Fills `bytes`, and moves past them.
  Error (*read)(void* context, ByteSpan bytes);
  /// Moves by `count`, which may be negative, without reading; false when it cannot. A count of 0 asks whether it can.
  bool (*move)(void* context, int32_t count);
  void* context;
};

class ImageDataStream {
 public:
  /// `buffer` holds the first bytes of the data already, as many as it has room for; `left` more follow them.
  ImageDataStream(ByteSpan buffer, uint32_t left, ImageDataSource source)
      : buffer_(buffer), end_(buffer.size()), left_(left), taken_(buffer.size()), source_(source) {}

  /// With `data`, points `*data` at `count` bytes: those from `*data` on, which lies within the buffer, or, after
  /// a move, from the stream's own place on. The buffer is refilled when they are not all in it; where the data end
  /// first, the rest are zeros. Without `data`, moves by `count` bytes.
  Error Load(const uint8_t** data, int32_t count);

  /// The bytes of the data that are still to be taken from the source.
  uint32_t Left() const { return left_; }

 private:
  Error Refill(const uint8_t** data, int32_t count);
  Error Move(int32_t count);
  /// Passes over `count` bytes of the source, with the buffer emptied. Those past the data are carried.
  Error Pass(int64_t count);
  void Empty() { current_ = end_ = 0; }

  ByteSpan buffer_;
  // Offsets into the buffer: the stream's place, and the end of the bytes that it holds.
  size_t current_ = 0;
  size_t end_;
  uint32_t left_;
  /// The bytes taken from the source so far, less those given back by moving back.
  uint32_t taken_;
  /// Bytes after the end of the buffer that the codec has passed over, but the source has not yet.
  int64_t carry_ = 0;
  /// The codec's next refill starts at the stream's place rather than where its own pointer stands.
  bool isRefillPending_ = false;
  bool isProbed_ = false;
  bool canMove_ = false;
  ImageDataSource source_;
};

}  // namespace hvml::compression
