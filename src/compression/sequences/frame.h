// One frame on its way through a decompressor to one device, and the phases of that way:
//
//   NoticeChanges       what differs from the last frame, and what is masked
//   PrepareCodec        only if something does
//   DrawDirectly        when the codec can do all that is asked, or else
//   DrawThroughBuffer   in two steps, of which the second is a chained sequence's or the imaging layer's
#pragma once

#include "compression/sequences/frame_routing.h"
#include "compression/sequences/progress_pacer.h"

namespace hvml::compression {

/// The BandConditions for a codec that is to assume nothing.
inline constexpr uint32_t kEverythingIsNew = (uint32_t{kAnyChange} & ~kBandHasNewDevice) | kBandOfFirstFrame;

struct Frame {
  Sequence& sequence;
  const PixelMapRecord& destination;  ///< As the imaging layer takes it.
  const PixelMapRecord& codecsView;   ///< The same, as codecs do.
  const SequenceCallState& call;
  ProgressPacer& progress;
  const uint8_t* data;
  int32_t dataSize;
  PixelMapRecord* matte = nullptr;

  CompletionRecord managersCompletion{};  ///< For bands whose reports end with the manager.
  RegionHandle mask = nullptr;            ///< Within the destination rect and the device; null when all is drawn.
  bool hasNewColors = false;
  uint16_t outFlags = 0;

  bool isLeftToCodec = false;    ///< A codec has told the client that the frame is complete, or will.
  bool wantsOtherCodec = false;  ///< What went wrong is the codec's doing, and the next may do better.

  bool IsScheduled() const { return call.frameTime != nullptr; }
  bool IsOnlyPrepared() const { return sequence.state.Has(kOnlyPreparing); }
  ComponentInstance Codec() const { return sequence.codecs.current; }

  /// Passes on an error after which another codec is worth trying.
  Error BlameCodec(Error error) {
    wantsOtherCodec = Failed(error);
    return error;
  }
};

// Facts.

/// The map's four-character format if it has one, and otherwise its pixel size.
PixelFormat FormatOf(const PixelMapRecord& map);
/// The format that the image's pixels are stored in; PixelFormat::kNone when they are compressed.
PixelFormat StoredFormatOf(const Sequence& sequence);
/// Bits per pixel.
int ImageDepthOf(const Sequence& sequence);
Rect ImageRectOf(const Sequence& sequence);

/// The whole way from the source rect to the destination.
Placement PlacementOf(const Sequence& sequence);
bool KeepsSize(const Placement& placement);
uint8_t ScaleClassOf(const Placement& placement);
constexpr bool IsCopyMode(int mode) { return WithoutDither(mode) == kModeCopy; }

/// Results that ask the caller to offer the frame again, and say nothing against the codec.
constexpr bool AsksForRetry(Error result) {
  return result == Error::kCodecQueueFull || result == Error::kCodecNotScheduling;
}

// The phases.

Error NoticeChanges(Frame& frame, RegionHandle clip);
/// Makes the next frame prepare the codec, and tell it of these BandConditions.
void NoteChange(Sequence& sequence, uint32_t conditions);

/// Prepares the current codec for the destination, and works out what it leaves to the manager.
Error PrepareCodec(Frame& frame);
Error DrawDirectly(Frame& frame);
Error DrawThroughBuffer(Frame& frame);

// Talking to the codec.

/// For the whole image in one band, drawn into `pixels` of `port` as `placement` says. It points into `placement`.
DecompressParams ParamsFor(const Frame& frame, ColorDrawingPort* port, const PixelMapRecord& pixels,
                           const Placement& placement);
/// The same for the destination, with the mask and the matte.
DecompressParams ParamsForDestination(Frame& frame, const Placement& placement);

/// Prepares the codec again if it was last told of other pixels than `aim`. What it said of itself before stands.
Error AimCodec(Frame& frame, DrawingTarget aim, const DecompressParams& params);

/// Who hears of a band's end.
enum class BandReport {
  kToManager,  ///< The band is waited for.
  kToChain,    ///< The frame is scheduled, and its end lets the chained sequence draw it on.
  kToClient,
};

Error SendBand(Frame& frame, DecompressParams& params, BandReport report);

/// Makes the one-bit image of the frame's mask, unless it is there; false when there is no room.
bool MakeMaskBits(Frame& frame);

}  // namespace hvml::compression
