#pragma once

#include <algorithm>

#include "hvml/codec_records.h"
#include "support/byte_order.h"
#include "support/bytes.h"

namespace hvml::codecs {

/// The bytes of one compressed frame, in memory or arriving through a data-loading routine. A decoder asks for what it
/// needs, run by run, and never learns which. Once the data has run out it stays so.
class FrameStream {
 public:
  FrameStream() = default;
  explicit FrameStream(ByteView frame) : at_(frame.data()), ready_(frame.size()), left_(frame.size()) {}

  /// For a frame whose own length words will say where it ends.
  static FrameStream Unbounded(const uint8_t* data) { return FrameStream({data, INT32_MAX}); }

  /// Goes on through `loading`, which is asked for `portion` bytes at a time, or for more when a run needs them.
  void LoadThrough(const DataLoadingRecord& loading, const uint8_t* at, size_t portion) {
    loading_ = loading;
    at_ = at;
    ready_ = 0;
    portion_ = portion;
  }

  /// Lets the frame end no later than `count` bytes from here.
  void EndAfter(size_t count) {
    left_ = std::min(left_, count);
    ready_ = std::min(ready_, count);
  }

  /// The next `count` bytes, readable until the next call; null if there are not that many.
  [[gnu::always_inline]] const uint8_t* Peek(size_t count) { return count <= ready_ || Load(count) ? at_ : nullptr; }

  [[gnu::always_inline]] const uint8_t* Take(size_t count) {
    const uint8_t* bytes = Peek(count);
    if (bytes) {
      at_ += count;
      ready_ -= count;
      left_ -= count;
    }
    return bytes;
  }

  bool Skip(size_t count) {
    for (size_t step; count > 0; count -= step) {
      step = loading_ ? std::min(count, std::max({ready_, portion_, size_t{1}})) : count;
      if (!Take(step)) return false;
    }
    return true;
  }

  const uint8_t* Position() const { return at_; }
  size_t Left() const { return left_; }

  /// The frame's data ending early is no failure; a data-loading routine's is.
  Error Failure() const { return failure_; }

  /// Why a read came up short: the data-loading routine's failure, or else a damaged frame.
  Error FailureOrDamage() const { return Failed(failure_) ? failure_ : Error::kCodecUnimplemented; }

 private:
  // Kept out of the way of the readers, which seldom need it.
  [[gnu::noinline]] bool Load(size_t count) {
    if (loading_ && count <= left_) {
      ready_ = std::clamp(portion_, count, left_);
      if (!Failed(loading_.routine(&at_, static_cast<int32_t>(ready_), loading_.refCon))) return true;
      failure_ = Error::kCodecDataFlow;
    }
    EndAfter(0);
    return false;
  }

  const uint8_t* at_ = nullptr;
  size_t ready_ = 0;
  size_t left_ = 0;
  DataLoadingRecord loading_ = {};
  size_t portion_ = 0;
  Error failure_ = Error::kNone;
};

/// The stream of the frame that a first band brings.
inline FrameStream StreamOfFrame(const DecompressParams& params, size_t portion) {
  const bool isBounded = params.dataSize > 0 && !params.dataLoading;
  if (!params.data && !params.dataLoading) return {};
  FrameStream stream = isBounded ? FrameStream({params.data, static_cast<size_t>(params.dataSize)})
                                 : FrameStream::Unbounded(params.data);
  if (params.dataLoading) stream.LoadThrough(params.dataLoading, params.data, portion);
  return stream;
}

/// The low 24 bits of a frame's first word are its length, and the top 8 its flags.
inline constexpr uint32_t kFrameLengthBits = 0x00FFFFFF;
inline constexpr int kFrameFlagsShift = 24;

/// The length that the word at `word` gives, flags left out.
inline uint32_t StoredLength(const uint8_t* word) { return LoadBig<uint32_t>(word) & kFrameLengthBits; }

inline constexpr int32_t kFrameLengthWordBytes = 4;

/// Serves MeasureCompressedImage for a codec whose frame's first word gives its length. A buffer that is said to be
/// shorter than that word has it only when the data-loading routine brings it.
inline Error MeasureByLengthWord(ImageDescriptionHandle, const uint8_t* data, int32_t bufferSize,
                                 const DataLoadingRecord* loading, int32_t* size) {
  if (!data || !size) return Error::kBadParameter;
  if (bufferSize > 0 && bufferSize < kFrameLengthWordBytes) {
    if (!loading || !*loading) return Error::kCodecUnimplemented;
    if (Failed(loading->routine(&data, kFrameLengthWordBytes, loading->refCon))) return Error::kCodecDataFlow;
  }
  *size = static_cast<int32_t>(StoredLength(data));
  return Error::kNone;
}

}  // namespace hvml::codecs
