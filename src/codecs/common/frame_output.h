#pragma once

#include "codecs/common/band.h"
#include "support/byte_writer.h"

namespace hvml::codecs {

/// Where a compressor puts a frame that begins with a word of flags and length: the caller's buffer, band after band,
/// or that buffer over and over with a flush routine taking the bytes away.
class FrameOutput {
 public:
  void BeginFrame() { *this = {}; }

  /// With a flush routine the buffer must hold `mostAtOnce`, the most that is written between calls of MakeRoom.
  Error BeginBand(const CompressParams& params, size_t mostAtOnce);
  ByteWriter& Writer() { return writer_; }
  /// The bytes of the frame so far.
  size_t Size() const { return before_ + writer_.Size(); }

  /// Hands the bytes over unless there is room for `mostAtOnce` more, and answers whether it did.
  Result<bool> MakeRoom();
  Error HandOver();

  /// Puts the flags and the length into the word at `wordOffset`. The length counts from that word.
  Error EndBand(uint8_t flags, size_t wordOffset = 0);

 private:
  uint8_t* buffer_ = nullptr;
  size_t capacity_ = 0;
  size_t mostAtOnce_ = 0;
  FlushRecord flush_ = {};
  size_t before_ = 0;  ///< The bytes that earlier bands wrote, or the flush routine has taken.
  ByteWriter writer_;
};

}  // namespace hvml::codecs
