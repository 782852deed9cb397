#include "codecs/common/frame_output.h"

#include "codecs/common/frame_stream.h"

namespace hvml::codecs {

Error FrameOutput::BeginBand(const CompressParams& params, size_t mostAtOnce) {
  if (!params.data) return Error::kBadParameter;
  before_ = Size();
  buffer_ = params.data;
  flush_ = params.flush;
  // Without a size the caller vouches for the room that the codec asked for; a flush routine comes with a buffer of
  // the size given, and one of no size holds nothing.
  capacity_ = params.dataSize > 0 ? params.dataSize : flush_ ? 0 : INT32_MAX;
  mostAtOnce_ = mostAtOnce;

  const size_t start = flush_ ? 0 : std::min(before_, capacity_);
  writer_ = ByteWriter({buffer_ + start, capacity_ - start});
  return flush_ && capacity_ < mostAtOnce ? Error::kCodecDataFlow : Error::kNone;
}

Result<bool> FrameOutput::MakeRoom() {
  if (!flush_ || capacity_ - writer_.Size() >= mostAtOnce_) return false;
  TRY(HandOver());
  return true;
}

Error FrameOutput::HandOver() {
  if (!writer_.Ok()) return Error::kCodecDataFlow;
  if (!flush_ || writer_.Size() == 0) return Error::kNone;
  TRY(FlushData(flush_, buffer_, static_cast<int32_t>(writer_.Size())));
  before_ = Size();
  writer_ = ByteWriter({buffer_, capacity_});
  return Error::kNone;
}

Error FrameOutput::EndBand(uint8_t flags, size_t wordOffset) {
  TRY(HandOver());
  const uint32_t word = uint32_t{flags} << kFrameFlagsShift | ((Size() - wordOffset) & kFrameLengthBits);
  if (!flush_) {
    StoreBig<uint32_t>(buffer_ + wordOffset, word);
    return Error::kNone;
  }

  // Without data, the routine takes its count for the position at which to go on.
  uint8_t stored[sizeof word];
  StoreBig<uint32_t>(stored, word);
  TRY(FlushData(flush_, nullptr, static_cast<int32_t>(wordOffset)));
  TRY(FlushData(flush_, stored, sizeof stored));
  return FlushData(flush_, nullptr, static_cast<int32_t>(Size()));
}

}  // namespace hvml::codecs
