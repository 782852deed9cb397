// What a sequence remembers about itself from frame to frame, as bits.
#pragma once

#include <atomic>

#include "hvml/codec_records.h"

namespace hvml::compression {

enum SequenceState : uint32_t {
  // What has changed since the last frame that was drawn. The codec is told of these as they are.
  kFormatChanged = kBandHasNewFormat,
  kMatrixChanged = kBandHasNewMatrix,
  kSourceRectChanged = kBandHasNewSourceRect,
  kMaskChanged = kBandHasNewMask,
  kMatteChanged = kBandHasNewMatte,
  kModeChanged = kBandHasNewMode,
  kColorTableChanged = kBandHasNewColorTable,
  kAccuracyChanged = kBandHasNewAccuracy,
  kDestinationChanged = kBandHasNewDestination,
  kDeviceChanged = kBandHasNewDevice,
  kAnyChange = 0x1FF8,

  kBufferSizedByCodec = 0x00002000,
  kChainIsStale = 0x00020000,  ///< The chained sequence has yet to hear of the matrix and the source rect.
  kInsideBand = 0x00040000,    ///< The codec has a band that is not the frame's last word: its report is not passed on.
  kOnlyPreparing = 0x00100000,
  kFramesOutstanding = 0x00200000,   ///< The codec may still be at work on a frame.
  kCompletionOwed = 0x00400000,      ///< The manager, not the codec, will tell the client that the frame is complete.
  kSourceColorsDiffer = 0x00800000,  ///< Compressing: the source's colour table is not the description's.
  kWorkQueued = 0x01000000,
  kBufferScaled = 0x04000000,
  kPrepareAgain = 0x08000000,
  kBufferHoldsFrame = 0x10000000,
  kHasPreviousBuffer = 0x20000000,
  kHasImageBuffer = 0x40000000,
  kSetUpValid = 0x80000000,

  kCodecHasWork = kFramesOutstanding | kWorkQueued,
};

/// A set of SequenceState bits. Codecs report from their own threads, so each change is atomic.
class StateFlags {
 public:
  /// Whether any of `bits` is set.
  bool Has(uint32_t bits) const { return (bits_ & bits) != 0; }
  uint32_t Among(uint32_t bits) const { return bits_ & bits; }

  void Set(uint32_t bits) { bits_ |= bits; }
  void Clear(uint32_t bits) { bits_ &= ~bits; }
  /// Clears the bits, and answers whether any was set.
  bool Take(uint32_t bits) { return (bits_.fetch_and(~bits) & bits) != 0; }

 private:
  std::atomic<uint32_t> bits_ = 0;
};

}  // namespace hvml::compression
