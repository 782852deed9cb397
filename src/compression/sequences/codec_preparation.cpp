// Asks a decompressor what it can do about a frame, and works out what that leaves to the manager.
#include "compression/manager/services.h"
#include "compression/sequences/frame.h"
#include "compression/sequences/image_buffer.h"
#include "compression/transfer/codec_maps.h"
#include "hvml/codecs.h"

namespace hvml::compression {
namespace {

constexpr uint32_t kCapabilitiesOfMasks = kCapabilityMasks | kCapabilityClipsToRegion;

// The old capabilities are cleared before each question, so that the second one in PrepareCodec
// starts without the answers to the first.
Error Ask(Frame& frame, DecompressParams& params) {
  frame.sequence.capabilities = {};
  return frame.BlameCodec(PrepareDecompress(frame.Codec(), &params));
}

// Whether the codec can bring the pixels to their place unaided. Size and matrix are judged
// separately, so an image that is both resized and rotated needs both capabilities.
bool CanPlace(const Sequence& sequence) {
  if (!KeepsSize(PlacementOf(sequence)) && !sequence.HasCapability(kCapabilityScales)) return false;
  return IsPlainScaling(sequence.matrix) || sequence.HasCapability(kCapabilityTransforms);
}

/// Early codecs of one maker claim to scale and to work in the background where they cannot.
void DistrustEarlyHardware(Sequence& sequence) {
  constexpr FourCc kMaker = "rops"_cc;
  constexpr int kFirstTrustworthyVersion = 2;
  const SequenceCodecEntry* entry = sequence.codecs.EntryOf(sequence.codecs.current);
  if (!entry || entry->info.vendor != kMaker) return;
  if (sequence.codecType != "MPAK"_cc && sequence.codecType != "jpeg"_cc) return;
  if (entry->info.version >= kFirstTrustworthyVersion ||
      sequence.codecs.entries[0].info.revision >= kFirstTrustworthyVersion)
    return;

  const Rect& from = sequence.sourceRect;
  const Rect& to = sequence.destinationRect;
  // Either side is enough. A source 160 wide may be drawn 320 wide, but at 321 the claims are
  // withdrawn.
  const bool morePixelsThanDouble = to.Width() > 2 * from.Width() || to.Height() > 2 * from.Height();
  if (morePixelsThanDouble || (sequence.prepared.untoldChanges & kBandHasNewDevice)) {
    // Without the scaling flag, DivideTheWork finds a change of size unmet and has the frame go
    // through a buffer.
    sequence.capabilities.flags &= ~(kCapabilityScales | kCapabilityAsynchronous);
  }
}

void TakeFormats(Sequence& sequence, const DecompressParams& params, PixelFormat destination) {
  std::vector<PixelFormat>& formats = sequence.prepared.formats;
  formats = FormatsIn(params.wantedFormats);

  const PixelFormat wanted = FormatOfDepth(sequence.capabilities.wantedDepth);
  // Settled before the last resort joins the list, so a preferred buffer depth does not by itself
  // count as a format that the codec draws to the destination.
  sequence.prepared.drawsDestinationFormat =
      destination == WithoutGray(wanted) || std::ranges::count(formats, destination);
  const PixelFormat lastResort = params.preferredBufferDepth ? FormatOfDepth(params.preferredBufferDepth) : wanted;
  if (lastResort != PixelFormat::kNone) formats.push_back(lastResort);
}

// Both tables must have the same number of entries with the same colours in the same order; the
// other fields of an entry are ignored. A table that is missing or cannot be fetched counts as
// different, which leads to a demand for colour mapping.
bool HasImageColors(const Sequence& sequence, const PixelMapRecord& map) {
  OwnedColorTable image;
  if (!map.colorTable || Failed(hvml::GetDescriptionColorTable(sequence.description, image.Out())) || !image) {
    return false;
  }
  return std::ranges::equal((*image.Get())->Entries(), (*map.colorTable)->Entries(), {}, &ColorTableEntry::rgb,
                            &ColorTableEntry::rgb);
}

/// Whether a row starts in the middle of a byte, on either side.
bool IsUnaligned(const Sequence& sequence, const PixelMapRecord& map) {
  // In an image of 4 bits a pixel, a left edge of 3 starts at bit 12, in the middle of a byte,
  // while a left edge of 2 starts at bit 8 and is aligned. The destination is counted from the
  // left edge of its map, not from 0.
  const int sourceBits = sequence.sourceRect.left * ImageDepthOf(sequence);
  const int destinationBits = (sequence.destinationRect.left - map.bounds.left) * map.pixelSize;
  return sourceBits % 8 != 0 || destinationBits % 8 != 0;
}

bool HasOtherResolution(const Sequence& sequence, const PixelMapRecord& map) {
  const ImageDescription& image = **sequence.description;
  return StoredFormatOf(sequence) == PixelFormat::kNone &&
         (ResolutionsDiffer(image.horizontalResolution, map.horizontalResolution) ||
          ResolutionsDiffer(image.verticalResolution, map.verticalResolution));
}

/// Things that a frame asks for, each as the capability with which a codec can do it.
struct Demands {
  uint32_t ofGeometryAndMode = 0;
  uint32_t ofDestination = 0;
  // For demands that no capability flag can answer. It alone makes DivideTheWork ask for both a
  // buffer and a transfer.
  bool areBeyondAnyCodec = false;
};

Demands DemandsOf(const Frame& frame) {
  const Sequence& sequence = frame.sequence;
  const PixelMapRecord& map = frame.destination;
  const auto needs = [](bool isAsked, uint32_t capability) { return isAsked ? capability : 0; };
  const bool isHostDrawn = map.extension && *map.extension && ((*map.extension)->flags & kHostDrawn);
  // Only destinations of 8 bits or fewer are looked at, and the image's colour table is fetched
  // only if the codec cannot map colours. The demand is thus made only where it is unmet, so it
  // leads to a buffer whenever it is made.
  const bool mapsColors =
      map.pixelSize <= 8 && !sequence.HasCapability(kCapabilityMapsColors) && !HasImageColors(sequence, map);
  return {
      .ofGeometryAndMode = needs(!KeepsSize(PlacementOf(sequence)), kCapabilityScales) |
                           needs(!IsPlainScaling(sequence.matrix), kCapabilityTransforms) |
                           needs(sequence.sourceRect != ImageRectOf(sequence), kCapabilityPartialSource) |
                           needs(IsUnaligned(sequence, map), kCapabilityAnyAlignment) |
                           needs(sequence.matte, kCapabilityMattes) |
                           needs(!IsCopyMode(sequence.transferMode), kCapabilityTransferModes),
      .ofDestination = needs(isHostDrawn, kCapabilityHostDrawnDestination) | needs(mapsColors, kCapabilityMapsColors),
      .areBeyondAnyCodec = sequence.capabilities.extraColumns > 0 || sequence.capabilities.extraRows > 0 ||
                           sequence.HasCapability(kCapabilityChoosesBufferSize) || sequence.customTransfer ||
                           HasOtherResolution(sequence, map),
  };
}

void DivideTheWork(Frame& frame) {
  Sequence& sequence = frame.sequence;
  Preparation& prepared = sequence.prepared;
  const Demands demands = DemandsOf(frame);
  // If a frame needs scaling and a matte and the codec only scales, the matte flag is what
  // remains.
  const uint32_t unmet = (demands.ofGeometryAndMode | demands.ofDestination) & ~sequence.capabilities.flags;

  // Geometry and mode count here even if the codec can meet them. A demand of the destination
  // alone, such as colour mapping, leads to a buffer but not to a transfer.
  prepared.needsTransfer = demands.ofGeometryAndMode || demands.areBeyondAnyCodec;
  prepared.needsBuffer = unmet || demands.areBeyondAnyCodec || !prepared.drawsDestinationFormat ||
                         (frame.mask && !sequence.HasCapability(kCapabilitiesOfMasks)) ||
                         sequence.destination.spansDevices || sequence.HasCapability(kCapabilityNeedsBuffer);
}

void TakeAnswers(Frame& frame, const DecompressParams& params) {
  Sequence& sequence = frame.sequence;
  // This comes first because the steps below, down to DivideTheWork, read the flags that it may
  // take away.
  DistrustEarlyHardware(sequence);
  if (!(sequence.flags & kSequenceAllowsMaskBits) && !sequence.HasCapability(kCapabilityKeepsMaskBits)) {
    sequence.capabilities.flags &= ~kCapabilityMaskBits;
  }
  if (!sequence.HasCapability(kCapabilityMasks | kCapabilityMaskBits)) ReleaseMaskBits(sequence.deviceMask.bits);

  Preparation& prepared = sequence.prepared;
  prepared.changesWithTime = params.changesWithTime;
  prepared.floodMethod = params.floodMethod;
  prepared.floodValue = params.floodValue;
  prepared.requestedWidth = params.requestedBufferWidth;
  prepared.requestedHeight = params.requestedBufferHeight;
  // DivideTheWork reads drawsDestinationFormat, so the formats have to be settled before it runs.
  TakeFormats(sequence, params, FormatOf(frame.destination));
  DivideTheWork(frame);
}

}  // namespace

// Asks about drawing straight to the destination and records what is left to the manager. If a
// question fails, it returns before kSetUpValid is set.
Error PrepareCodec(Frame& frame) {
  Sequence& sequence = frame.sequence;
  Preparation& prepared = sequence.prepared;
  if (frame.mask) MakeMaskBits(frame);

  Placement placement = PlacementOf(sequence);
  DecompressParams params = ParamsForDestination(frame, placement);
  TRY(Ask(frame, params));

  // The mode can only be carried out on pixels that are in their place. If the codec cannot do both, it may at least
  // be able to place them once it need only copy.
  if (!IsCopyMode(placement.mode) && sequence.HasCapability(kCapabilityTransferModes) && !CanPlace(sequence)) {
    placement.mode = kModeCopy;
    params = ParamsForDestination(frame, placement);
    TRY(Ask(frame, params));
    // The second question was about a plain copy, while the sequence still has its own mode. With
    // the flag withdrawn, DemandsOf finds that mode unmet, so the codec draws into a buffer and
    // the mode is applied afterwards.
    sequence.capabilities.flags &= ~kCapabilityTransferModes;
  }

  // The exchange records the new codec and yields the old one, so the image world is released only
  // when the codec has changed.
  if (std::exchange(prepared.codec, frame.Codec()) != frame.Codec()) ReleaseSequenceImageWorld(&sequence);
  TakeAnswers(frame, params);
  // The codec was last asked about the destination, so AimCodec has nothing to do until a frame
  // wants the buffer.
  prepared.aim = DrawingTarget::kDestination;
  prepared.isFlooded = false;
  prepared.isPending = false;
  sequence.buffer.isCurrent = false;
  sequence.state.Set(kSetUpValid);
  return Error::kNone;
}

Error AimCodec(Frame& frame, DrawingTarget aim, const DecompressParams& params) {
  Sequence& sequence = frame.sequence;
  Preparation& prepared = sequence.prepared;
  if (prepared.aim == aim) return Error::kNone;

  const uint32_t newBuffer = aim == DrawingTarget::kBuffer ? kBandHasNewBuffer : 0u;
  // The other pixels may well differ in format, colours, scale and mode.
  prepared.untoldChanges |= kEverythingIsNew | newBuffer;
  // The question goes out on a copy, which leaves the caller's parameters as they were. The added
  // conditions include changes saved up from before.
  DecompressParams question = params;
  question.conditions |= prepared.untoldChanges;
  // The answers to this question are discarded at the end of the scope. The division of work rests
  // on what PrepareCodec was told, and must not shift with the aim.
  const ScopedValue answers(sequence.capabilities, {});
  TRY(frame.BlameCodec(PrepareDecompress(frame.Codec(), &question)));
  // Changed only after the codec has agreed, so that after a failure the next call asks again.
  prepared.aim = aim;
  return Error::kNone;
}

}  // namespace hvml::compression
