// The one way into a codec: settles a frame's clip, and hands the frame on once for each device that it lies on.
#pragma once

#include "compression/sequences/sequence.h"

namespace hvml::compression {

/// What one call brings besides its data.
struct SequenceCallState {
  const CompletionRecord* completion = nullptr;  ///< May be kCompleteSilently.
  uint16_t* outFlags = nullptr;
  const ProgressRecord* progress = nullptr;
  const FrameTimeRecord* frameTime = nullptr;
  const VirtualTimeRecord* virtualTime = nullptr;
};

enum RoutingFlags : uint32_t {
  kRouteToEachDevice = 0x01,  ///< Without it, nothing is done for a rectangle that lies on several screens.
  kRouteWithinClip = 0x02,
  kRouteWithinVisible = 0x04,
  kRouteWithClipOpen = 0x08,      ///< The port's clip region is wide open while the codec works.
  kRouteWithDeviceColors = 0x10,  ///< The port's colours are looked up afresh on a device other than the main one.
  kRouteToDeepestDevice = 0x40,
};

/// `rect` and `pixels` are the destination when decompressing, and the source when compressing. `call` may be null.
/// The sequence's port must be current.
Error PrepareSequenceDraw(const SequenceCallState* call, SequenceKind kind, SequenceId sequence, RegionHandle mask,
                          const Rect* rect, PixelMapHandle pixels, const uint8_t* data, uint32_t routingFlags);

/// The work for one device, whose pixels are `pixels`.
Error CallCodecForSequence(const SequenceCallState* call, SequenceKind kind, SequenceId sequence, RegionHandle mask,
                           PixelMapRecord* pixels, const uint8_t* data);

/// Asks the data-loading routine, if there is one, to start the frame again.
Error RewindData(const Sequence& sequence);

// CallCodecForSequence leads to these.

/// Does everything for a frame but draw it.
Error PrepareOnDevice(Sequence& sequence, const PixelMapRecord& destination, RegionHandle mask, const uint8_t* data,
                      uint16_t* outFlags);

Error DecompressOnDevice(Sequence& sequence, const PixelMapRecord& destination, RegionHandle mask, const uint8_t* data,
                         const SequenceCallState& call);

/// For kCompressImage, kCompressImageWithProgress and kCompressFrame.
Error CompressOnDevice(Sequence& sequence, SequenceKind kind, PixelMapRecord& source, uint8_t* output,
                       const SequenceCallState& call);

}  // namespace hvml::compression
