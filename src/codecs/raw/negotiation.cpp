/*
 * Decides which pixel formats the raw decompressor offers for a sequence, and with which
 * capability flags. An upright image gets its list by the destination, a transformed one by the
 * source. Blending by the op colour offers the source's format alone, and what no blitter can do
 * falls back to the 32-bit family. The flags are settled after the formats, because a transform
 * may turn out to be the manager's work.
 */
#include "codecs/raw/negotiation.h"

#include <optional>

namespace hvml::codecs {
namespace {

using enum PixelFormat;

// The alpha set adds reading the destination, but has none of the scaling, mask, alignment and
// queue flags of the last set.
constexpr uint32_t kForAnyImage = kCapabilityMapsColors | kCapabilityPartialSource | kCapabilityTransferModes;
constexpr uint32_t kForAlphaModes = kForAnyImage | kCapabilityReadsDestination;
constexpr uint32_t kForOtherModes = kForAnyImage | kCapabilityScales | kCapabilityMasks | kCapabilityAnyAlignment |
                                    kCapabilityHostDrawnDestination | kCapabilitiesOfQueue;

FormatList FormatsForUpright(PixelFormat destination) {
  FormatList list;
  const auto direct = [&list]() -> FormatList& { return list.Append32Family().Append16Family(); };
  const auto indexed = {kIndexed8, kIndexed4, kIndexed2, kIndexed1};
  const auto shallow = {kIndexed4, kIndexed2, kIndexed1};

  // A grey destination shares the case of its coloured counterpart, but `destination` stays grey
  // there: for kGray8 the case of kIndexed8 appends kGray8.
  if (IsGray(destination)) list.Append({destination});
  switch (WithoutGray(destination)) {
    case kIndexed1: list.Append({kIndexed1, kIndexed2, kIndexed4, destination}); return direct().Append24Family();
    case kIndexed2:
      list.Append({kIndexed2, kIndexed4, destination});
      return direct().Append24Family().Append({kIndexed1});
    case kIndexed4: list.Append(shallow).Append({destination}); return direct().Append24Family();
    case kIndexed8: list.Append({destination}); return direct().Append(shallow).Append24Family();
    case kB555:
    case kL555:
    case kL565: return list.Append16Family(destination).Append32Family().Append(indexed).Append24Family();
    case kRgb:
    case kBgr: list.Append24Family(destination); return direct().Append(indexed);
    case kArgb:
    case kAbgr:
    case kBgra:
    case kRgba: return list.Append32Family(destination).Append16Family().Append(indexed).Append24Family();
    default: return direct().Append(indexed).Append({kGray8, kGray4, kGray2, kGray1}).Append24Family();
  }
}

/// The imaging layer knows no alpha modes, so such an image has to be blended in a buffer of the manager's.
bool LacksAlphaBlitter(const RawTask& task) {
  const int depth = DepthOf(task.destination);
  return IsAlphaMode(task.mode) && DepthOf(task.source) == 32 && (depth < 8 || depth == 24);
}

/// Nothing when the transform has to be left to the manager.
std::optional<FormatList> FormatsForGeneral(const RawTask& task) {
  // The source picks the case; the destination only decides whether its own format leads and
  // whether kIndexed8 is offered.
  FormatList list;
  const int depth = DepthOf(task.destination);
  const auto destinationFirstIf = [&](bool condition) -> FormatList& {
    return condition ? list.Append({task.destination}) : list;
  };

  switch (task.source) {
    case kRgb:
    case kArgb:
      destinationFirstIf(depth == 16 || depth == 32 || (depth == 8 && !task.destinationIsGray));
      list.Append32Family().Append16Family();
      return task.destinationIsGray ? list : list.Append({kIndexed8});
    case kAbgr:
    case kBgra:
    case kRgba:
    case kBgr: return destinationFirstIf(depth == 32).Append32Family();
    // A 16-bit destination needs no place in front, since its family is the whole list. An 8-bit
    // one is not offered at all.
    case kB555:
    case kL555:
    case kL565: return destinationFirstIf(depth != 16 && depth != 8).Append16Family();
    case kIndexed8:
      // For a grey destination this ends like the shallower sources, with the transform left to
      // the manager.
      if (!task.destinationIsGray) return list.Append({kIndexed8});
      [[fallthrough]];
    default: return std::nullopt;
  }
}

}  // namespace

RawOffer NegotiateRaw(const RawTask& task, uint32_t capabilities) {
  RawOffer offer = {.capabilities = capabilities | kForOtherModes};
  const bool blendsByOpColor = WithoutDither(task.mode) == kModeAlphaOpColor;
  bool transforms = task.isGeneral;

  // Tested ahead of the transform, so a general task keeps `transforms` set and still gets the
  // transform flags below.
  if (blendsByOpColor) {
    offer.formats.Append({task.source});
  } else if (!transforms && LacksAlphaBlitter(task)) {
    offer.formats.Append32Family();
  } else if (!transforms) {
    offer.formats = FormatsForUpright(task.destination);
  } else if (const auto formats = FormatsForGeneral(task)) {
    offer.formats = *formats;
  } else {
    offer.formats.Append32Family();
    // The flag may have come in with `capabilities`, so it is cleared and not merely left unset.
    // From here on the task counts as upright.
    offer.capabilities &= ~kCapabilityTransforms;
    transforms = false;
  }

  if (transforms) {
    offer.usesOffsetMap = task.needsOffsetMap;
    offer.capabilities = (offer.capabilities | kCapabilityTransforms) & ~kCapabilityTransferModes;
    // Only the offset map can leave out masked pixels; a plain flip walks by steps and has no
    // place for a mask.
    if (!offer.usesOffsetMap) offer.capabilities &= ~kCapabilityMasks;
  } else if (IsAlphaMode(task.mode)) {
    // Replaces the flags, including those passed in, where the branch above only adjusts them.
    offer.capabilities = kForAlphaModes;
    offer.wantedDepth = blendsByOpColor ? 32 : 8;
  }
  return offer;
}

}  // namespace hvml::codecs
