/*
 * Fits the host's codec search calls to the search functions. The adapters gather loose arguments
 * into a CodecFilter, check result pointers and turn results into errors, while calls that already
 * have the right shape are bound directly.
 */
#include "compression/search/codec_search.h"
#include "compression/search/name_list.h"
#include "core/dispatch/serve.h"

namespace hvml {
namespace {

using compression::CodecFilter;
using compression::CodecSide;

/// Serves a call that spells out the filter of a search.
template <Component (*kSearch)(ComponentId, const CodecFilter&)>
Component Search(ComponentId start, FourCc codecType, bool compressor, uint32_t flags, uint32_t mask) {
  // The first argument is the component to go on from for NextCodec, but the rule for BestCodec.
  // The bool converts directly because kCompressor is the enumerator with the value true.
  return kSearch(start, {codecType, CodecSide{compressor}, flags, mask});
}

Error StoreInfo(CodecChoice codec, FourCc codecType, bool compressor, CodecInfoRecord* info) {
  if (!info) return Error::kBadParameter;
  *info = TRY(compression::InfoOfCodec(codec, {codecType, CodecSide{compressor}}));
  return Error::kNone;
}

Error StoreInfoOfEitherSide(CodecInfoRecord* info, FourCc codecType, CodecChoice codec) {
  if (!info) return Error::kBadParameter;
  // Opening is only a trial here, and the instance is closed again at the end of the statement
  // unless it was lent. If neither side opens, the host gets the decompressor's error.
  const bool hasCompressor = !Failed(compression::OpenCodec(codec, {codecType, CodecSide::kCompressor}).error());
  if (!hasCompressor) TRY(compression::OpenCodec(codec, {codecType, CodecSide::kDecompressor}).error());
  return StoreInfo(codec, codecType, hasCompressor, info);
}

// One side found is enough for success, and the other pointer then receives none. A side whose
// pointer is null is neither searched nor counted, so two null pointers give kNoCodec.
Error FindBothSides(FourCc codecType, CodecChoice rule, Component* compressor, Component* decompressor) {
  const auto find = [&](CodecSide side, Component* found) {
    if (found) *found = compression::BestCodec(rule, {codecType, side});
    return found && *found != Component::kNone;
  };
  const bool hasCompressor = find(CodecSide::kCompressor, compressor);
  const bool hasDecompressor = find(CodecSide::kDecompressor, decompressor);
  return hasCompressor || hasDecompressor ? Error::kNone : Error::kNoCodec;
}

constexpr Row kRows[] = {
    Serve<NextCodecComponent, Search<compression::NextCodec>>,
    Serve<FindBestCodec, Search<compression::BestCodec>>,
    Serve<FindCodecComponents, FindBothSides>,
    Serve<OpenCodecCached, compression::OpenCodecCached>,
    Serve<CloseCodecCached, compression::CloseCodecCached>,

    Serve<CodecInfoFromCache, StoreInfo>,
    Serve<QueryCodecInfo, StoreInfoOfEitherSide>,
    Serve<PickCodecDepth, compression::PickCodecDepth>,

    Serve<MakeCodecNameList, compression::MakeCodecNameList>,
    Serve<DisposeCodecNameList, compression::DisposeCodecNameList>,
};

}  // namespace

extern constexpr SelectorGroup kCodecSearchSelectors = kRows;

}  // namespace hvml
