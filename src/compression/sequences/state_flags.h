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
  kAccuracyChanged = kBandHasNewAccuracy,
  kDeviceChanged = kBandHasNewDevice,
  kAnyChange = kBandHasNewFormat | kBandHasNewMatrix | kBandHasNewSourceRect | kBandHasNewMask | kBandHasNewMatte |
               kBandHasNewMode | kBandHasNewColorTable | kBandHasNewAccuracy | kBandHasNewDestination |
               kBandHasNewDevice,

  kInsideBand = 0x00040000,  ///< The codec is drawing into the image buffer: its reports are not for the client.
  kOnlyPreparing = 0x00100000,
  kFramesOutstanding = 0x00200000,   ///< The codec may still be at work on a frame.
  kCompletionOwed = 0x00400000,      ///< Should the codec report a failure, it is the manager who tells the client.
  kSourceColorsDiffer = 0x00800000,  ///< Compressing: the source's colour table is not the description's.
  kWorkQueued = 0x01000000,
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
