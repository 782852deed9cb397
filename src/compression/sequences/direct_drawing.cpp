// A frame that the codec draws straight into the destination.
#include "compression/sequences/frame.h"
#include "hvml/shapes.h"

namespace hvml::compression {
namespace {

void PaintArea(const Frame& frame) {
  if (frame.mask) {
    PaintRegionShape(frame.mask);
  } else {
    PaintRectShape(&frame.sequence.destinationRect);
  }
}

/// A codec that shows its frames through an overlay has the area painted with the colour that lets them through.
void Flood(const Frame& frame) {
  const Preparation& prepared = frame.sequence.prepared;
  // With any other method the codec needs no colour under its frames, and the port's settings are
  // left alone.
  if (prepared.floodMethod != FloodMethod::kColorIndex && prepared.floodMethod != FloodMethod::kPen) return;

  PenSettingsRecord pen;
  RgbColor fore;
  SavePenSettings(&pen);
  GetForeRgb(&fore);
  if (prepared.floodMethod == FloodMethod::kColorIndex) {
    RgbColor color;
    ColorIndexToRgb(prepared.floodValue, &color);
    ResetPenToNormal();
    SetForeRgb(&color);
  } else {
    // This method paints with the pen's own pattern and the present colour; only the mode is
    // forced, and restored afterwards.
    SetPenMode(kModeCopy);
  }
  PaintArea(frame);
  SetForeRgb(&fore);
  RestorePenSettings(&pen);
}

bool LeavesCursorToCodec(Sequence& sequence) {
  return FirstOfChain(sequence).shield.drawsOnScreen && sequence.HasCapability(kCapabilityShieldsCursor);
}

}  // namespace

Error DrawDirectly(Frame& frame) {
  Sequence& sequence = frame.sequence;
  const bool isChained = sequence.chain.parent != nullptr;
  // A codec that wants a chain can draw directly only as a chained sequence, so the refusal sends
  // the frame to another codec or route.
  if (!isChained && sequence.HasCapability(kCapabilityWantsChain)) return frame.BlameCodec(Error::kCodecWantsBuffer);
  // Without memory for the mask bits the frame can still go through the buffer, but a chained
  // sequence has no such way out.
  if (frame.mask && sequence.HasCapability(kCapabilityMasks | kCapabilityMaskBits) && !MakeMaskBits(frame)) {
    return isChained ? frame.BlameCodec(Error::kOutOfMemory) : DrawThroughBuffer(frame);
  }

  // Drawing from the buffer may have covered the flood colour, so the area is painted again after
  // a change of route.
  if (std::exchange(sequence.target, DrawingTarget::kDestination) == DrawingTarget::kBuffer) {
    sequence.prepared.isFlooded = false;
  }
  const bool isHidden = frame.mask && (*frame.mask)->bounds.IsEmpty();
  if (frame.IsOnlyPrepared() || isHidden) return Error::kNone;

  const Placement placement = PlacementOf(sequence);
  DecompressParams params = ParamsForDestination(frame, placement);
  TRY(AimCodec(frame, DrawingTarget::kDestination, params));
  // Painted once, and only after the codec has accepted its aim; later frames find the colour in
  // place.
  if (!std::exchange(sequence.prepared.isFlooded, true)) Flood(frame);

  params.conditions |= kBandIsLast | (LeavesCursorToCodec(sequence) ? kBandShieldsCursor : 0u);
  return SendBand(frame, params, BandReport::kToClient);
}

}  // namespace hvml::compression
