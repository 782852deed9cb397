// Finds out what differs from the last frame. While nothing does, this neither allocates nor calls the codec.
#include "compression/sequences/completion.h"
#include "compression/sequences/frame.h"
#include "compression/transfer/codec_maps.h"
#include "imaging/regions/regions.h"
#include "support/geometry.h"

namespace hvml::compression {
namespace {

// The mask is cut to the destination rect and its bits are laid out from that rect's corner, so a
// new place always means a new mask as well.
constexpr uint32_t kNewPlace = kBandHasNewDestination | kBandHasNewMask;

// Stores `now` even when it is equal, so a difference is reported once only. A call that is
// skipped leaves an old value behind, which is why callers gather the results with |= and never
// with ||.
template <typename T>
bool Replace(T& remembered, const T& now) {
  return std::exchange(remembered, now) != now;
}

uint32_t ChangesOfDestination(Frame& frame) {
  LastFrame& last = frame.sequence.last;
  const PixelMapRecord& map = frame.codecsView;
  uint32_t changes = 0;
  if (Replace<const uint8_t*>(last.baseAddress, map.baseAddress)) changes |= kNewPlace;
  if (Replace(last.rowBytes, map.RowBytes())) changes |= kNewPlace;
  if (Replace(last.bounds, map.bounds)) changes |= kNewPlace;
  if (Replace(last.destinationRect, frame.sequence.destinationRect)) changes |= kNewPlace;
  if (Replace(last.format, FormatOf(map))) changes |= kBandHasNewFormat;

  const int32_t seed = map.colorTable && *map.colorTable ? (*map.colorTable)->seed : 0;
  if (Replace(last.colorSeed, seed)) changes |= kBandHasNewColorTable;
  // The first frame meets a colour table that is merely new to the record, so only later frames
  // count it as a change of colours.
  frame.hasNewColors = (changes & kBandHasNewColorTable) && frame.sequence.firstFrameDone;
  return changes;
}

/// What the clip and the edges of the device leave of the destination rect.
Error WorkOutMask(DeviceMask& mask, RegionHandle clip, const Rect& onDevice, const Rect& whole) {
  if (!mask.region) mask.region.Reset(AllocEmptyRegion());
  if (!mask.region) {
    // The rect is already remembered by now, so without this a repeated frame could find nothing
    // changed and go on without a mask.
    mask.ofClip.Forget();
    return Error::kOutOfMemory;
  }
  const RegionHandle region = mask.region.Get();
  SetRegionToRect(region, &onDevice);
  if (clip) IntersectRegions(region, clip, region);
  // A region that is a plain rectangle still counts when it is smaller: a rect 100 wide on a
  // device that ends at 80 leaves 80, which differs from `whole`.
  mask.isNeeded = !imaging::ViewOf(region).IsRect() || (*region)->bounds != whole;
  ReleaseMaskBits(mask.bits);
  return Error::kNone;
}

}  // namespace

// Conditions pile up here, so those of a frame that was turned away still reach the codec with a
// later one.
void NoteChange(Sequence& sequence, uint32_t conditions) {
  sequence.prepared.isPending = true;
  sequence.prepared.untoldChanges |= conditions;
  sequence.buffer.isCurrent = false;
}

Error NoticeChanges(Frame& frame, RegionHandle clip) {
  Sequence& sequence = frame.sequence;
  uint32_t changes = sequence.state.Among(kAnyChange) | ChangesOfDestination(frame);
  sequence.state.Clear(kAnyChange);
  if (sequence.destination.spansDevices) changes |= kBandHasNewDevice;
  if (sequence.prepared.codec == ComponentInstance::kNone) changes |= kEverythingIsNew;
  if (changes) NoteChange(sequence, changes);

  const Rect& whole = sequence.destinationRect;
  const Rect onDevice = sequence.customTransfer ? whole : Intersection(whole, frame.destination.bounds);
  DeviceMask& mask = sequence.deviceMask;
  bool maskMayDiffer = mask.ofClip.Update(clip);
  maskMayDiffer |= Replace(mask.ofRect, onDevice);
  if (maskMayDiffer || (changes & kNewPlace)) {
    const bool wasNeeded = mask.isNeeded;
    // Queued frames may be reading the mask's bits.
    if (wasNeeded && HasQueuedFrames(sequence)) {
      // The caller is to offer the frame again, and forgetting the clip has the mask worked out
      // then.
      mask.ofClip.Forget();
      FlushSequence(&sequence);
      return Error::kCodecQueueFull;
    }
    TRY(WorkOutMask(mask, clip, onDevice, whole));
    // Losing a mask is as much news to the codec as gaining one.
    if (wasNeeded || mask.isNeeded) NoteChange(sequence, kBandHasNewMask);
  }
  frame.mask = mask.isNeeded ? mask.region.Get() : nullptr;
  return Error::kNone;
}

bool MakeMaskBits(Frame& frame) {
  TemporaryMaskBitMap& mask = frame.sequence.deviceMask.bits;
  const Rect& whole = frame.sequence.destinationRect;
  if (!mask.bits.baseAddress) {
    mask.bits.bounds = RectOfSize(whole.Width(), whole.Height());
    compression::MakeTemporaryPixMap(frame.mask, &mask, whole.TopLeft());
  }
  return mask.bits.baseAddress != nullptr;
}

}  // namespace hvml::compression
