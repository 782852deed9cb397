/*
 * Turns a choice, which is either a rule or one particular codec, into a component, its
 * description or an open instance. Rules are settled by BestCodec, which walks the matching
 * components with NextCodec and compares their descriptions. InfoOfCodec keeps its last
 * description, and OpenCodecCached notes a lent instance so that CloseCodecCached leaves it open.
 * ForgetCodecSearch drops both of these.
 */
#include "compression/search/codec_search.h"

#include <optional>

#include "compression/search/depths.h"
#include "compression/transfer/raw_transfer.h"
#include "hvml/codecs.h"
#include "hvml/components.h"

namespace hvml::compression {
namespace {

struct CachedInfo {
  ComponentId codec;
  int32_t registrySeed;
  CodecInfoRecord info;
};

std::optional<CachedInfo> gCachedInfo;
ComponentInstance gBorrowedInstance = ComponentId::kNone;

// The most compressing codec can be asked for only among compressors; for decompressors BestCodec
// finds none.
bool IsRuleFor(CodecChoice rule, CodecSide side) {
  return rule == kFastestCodec || rule == kMostAccurateCodec ||
         (rule == kMostCompressingCodec && side == CodecSide::kCompressor);
}

// A lower speed figure wins, and a tie goes to the later codec, so speeds of 20, 10 and 10 choose
// the third. For accuracy and compression a tie stays with the earlier one.
bool Beats(const CodecInfoRecord& rival, const CodecInfoRecord& best, CodecChoice rule, CodecSide side) {
  const bool compresses = side == CodecSide::kCompressor;
  if (rule == kFastestCodec) {
    return compresses ? rival.compressSpeed <= best.compressSpeed : rival.decompressSpeed <= best.decompressSpeed;
  }
  if (rule == kMostAccurateCodec) {
    return compresses ? rival.compressAccuracy > best.compressAccuracy
                      : rival.decompressAccuracy > best.decompressAccuracy;
  }
  return rival.compressLevel > best.compressLevel;
}

Result<ComponentId> Resolve(CodecChoice codec, const CodecFilter& filter) {
  if (!NamesOneCodec(codec)) codec = BestCodec(codec, filter);
  if (codec == ComponentId::kNone) return Error::kNoCodec;
  return codec;
}

}  // namespace

FourCc ComponentTypeOf(CodecSide side) { return side == CodecSide::kCompressor ? kCompressorType : kDecompressorType; }

// Take empties the owner first, so a second Reset does nothing. A lent instance is let go without
// being closed.
void OpenedCodec::Reset() {
  if (const ComponentInstance instance = Take(); instance != ComponentId::kNone && !lent_) CloseInstance(instance);
}

Component NextCodec(Component after, const CodecFilter& filter) {
  const ComponentKey key = {ComponentTypeOf(filter.side), filter.codecType, 0, filter.flags, filter.flagsMask};
  return NextMatchingComponent(after, &key);
}

Component BestCodec(CodecChoice rule, const CodecFilter& filter) {
  if (rule == kFirstCodec) return NextCodec(Component::kNone, filter);
  if (!IsRuleFor(rule, filter.side)) return Component::kNone;

  Component best = Component::kNone;
  CodecInfoRecord bestInfo{};
  for (Component codec = Component::kNone; (codec = NextCodec(codec, filter)) != Component::kNone;) {
    CodecInfoRecord info{};
    // A codec that cannot describe itself has no figures to compare and drops out of the search.
    if (Failed(DescribeCodec(codec, &info))) continue;
    if (best == Component::kNone || Beats(info, bestInfo, rule, filter.side)) {
      best = codec;
      bestInfo = info;
    }
  }
  return best;
}

Result<OpenedCodec> OpenCodec(CodecChoice codec, const CodecFilter& filter) {
  if (filter.codecType == 0) return Error::kBadParameter;
  // A choice that is already an open instance is lent back as it is. For a plain component the
  // check reports kInvalidComponent, and a new instance is opened below.
  if (NamesOneCodec(codec) && InstanceErrorTake(codec) != Error::kInvalidComponent) return OpenedCodec(codec, true);

  OpenedCodec opened(OpenInstanceOrZero(TRY(Resolve(codec, filter))), false);
  if (!opened) return Error::kCannotOpenCodec;
  return opened;
}

// The cache is keyed by the resolved codec, so a rule searches anew each time and only the final
// opening and describing are saved. A changed registry seed makes the entry stale.
Result<CodecInfoRecord> InfoOfCodec(CodecChoice codec, const CodecFilter& filter) {
  codec = TRY(Resolve(codec, filter));
  const int32_t seed = ComponentTypeSeed(ComponentTypeOf(filter.side));
  if (gCachedInfo && gCachedInfo->codec == codec && gCachedInfo->registrySeed == seed) return gCachedInfo->info;

  gCachedInfo.reset();
  const OpenedCodec opened = TRY(OpenCodec(codec, filter));
  CodecInfoRecord info{};
  TRY(DescribeCodec(opened.Get(), &info));
  gCachedInfo = {codec, seed, info};
  return info;
}

// The fallback counts only when the depth is 0. The result is 0 when the codec cannot be described
// or supports nothing suitable.
int16_t PickCodecDepth(CodecChoice codec, FourCc codecType, int16_t depth, int16_t fallback) {
  const Result<CodecInfoRecord> info = InfoOfCodec(codec, {codecType, CodecSide::kCompressor});
  return info ? NearestSupportedDepth(info->formatCapabilities, depth != 0 ? depth : fallback) : 0;
}

ComponentInstance OpenCodecCached(CodecChoice codec, FourCc codecType, bool compressor, uint32_t flags, uint32_t mask,
                                  Error* error) {
  Result<OpenedCodec> opened = OpenCodec(codec, {codecType, CodecSide{compressor}, flags, mask});
  if (error) *error = opened.error();
  if (!opened) return ComponentId::kNone;
  if (opened->IsLent()) gBorrowedInstance = opened->Get();
  // Take hands the instance to the caller; otherwise it would be closed as the local owner goes
  // out of scope.
  return opened->Take();
}

// Closing none succeeds. The noted lent instance and the raw transfer instance stay open for their
// other users.
Error CloseCodecCached(ComponentInstance instance) {
  const bool staysOpen = instance == gBorrowedInstance || instance == RawTransferInstance();
  return instance == ComponentId::kNone || staysOpen ? Error::kNone : CloseInstance(instance);
}

void ForgetCodecSearch() {
  gCachedInfo.reset();
  gBorrowedInstance = ComponentId::kNone;
}

}  // namespace hvml::compression
