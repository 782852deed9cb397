// Choosing the components that lead from one sample format to another.
#include <bit>

#include "hvml/components.h"
#include "sound/chain/chain.h"
#include "sound/opening.h"
#include "support/result.h"

namespace hvml::sound {
namespace {

constexpr uint32_t kTakesMask = 0xFF;
constexpr uint32_t kFeatureMask = 0xFF0000;
// Insert halves this on each try, which frees the highest flag still required: 0x7FF, 0x3FF and so
// on down to 1.
constexpr uint32_t kFirstRelaxedMask = 0x7FF;

constexpr uint32_t Takes(uint32_t flags) { return flags & kTakesMask; }
constexpr uint32_t Gives(uint32_t flags) { return flags >> kSoundGivesShift & kTakesMask; }

bool IsCompressed(const SoundDataDescriptor& sound) {
  // Byte order means nothing to 8-bit samples, so big-endian ones are plain; at any other size
  // they need a codec.
  const bool plain = sound.format == kSoundRaw || sound.format == kSoundLittleEndian ||
                     (sound.format == kSoundBigEndian && sound.sampleSize == 8);
  return !plain;
}

/// The flags of a component that takes and gives just this.
uint32_t FlagsOf(const SoundDataDescriptor& sound) {
  uint32_t takes = kSoundTakes16;
  if (sound.sampleSize == 8) takes = sound.format == kSoundRaw ? kSoundTakesUnsigned8 : kSoundTakesSigned8;
  if (sound.channelCount == 2) takes |= kSoundTakesStereo;
  return takes | takes << kSoundGivesShift;
}

/// Grows a chain from the consumer's end back to the producer's.
class ChainBuilder {
 public:
  ChainBuilder(const SoundDataDescriptor& producer, const SoundDataDescriptor& consumer, uint32_t builderFlags)
      : producer_(producer), consumer_(consumer), wanted_(builderFlags) {}

  Result<ComponentInstance> Build() {
    // The chain grows from the consumer's end, so the compressor goes in first.
    if (IsCompressed(consumer_) && (consumer_.format == 0 || Failed(Insert(kSoundCompressorType, consumer_.format)))) {
      return Error::kBadSoundCompression;
    }
    if (IsCompressed(producer_)) {
      // Only its flags are needed yet, because the components inserted next must suit what it
      // gives. It goes in itself further down, at the producer's end.
      const Component decompressor = FirstCodec(kSoundDecompressorType, producer_.format);
      if (decompressor == Component::kNone) return Error::kBadSoundCompression;
      producerFlags_ = KeyOf(decompressor).flags;
    }
    // A mono producer has no use for a stereo input, so the search must not favour components that
    // give stereo.
    if (!(Gives(producerFlags_) & kSoundTakesStereo)) tailFlags_ &= ~kSoundTakesStereo;

    for (const uint32_t feature : {kSoundConvertsRate, kSoundConvertsFormat}) {
      // Append clears the features that a new component brings, so a filter that has both is not
      // followed by a second one.
      if (wanted_ & feature) TRY(Insert(kSoundFilterType, kAnySubtype, feature));
    }
    if (IsCompressed(producer_)) {
      TRY(Insert(kSoundDecompressorType, producer_.format));
    } else if (producerFlags_ & ~tailFlags_) {
      // Reached when the producer has a flag that the tail lacks, as with unsigned 8-bit samples
      // for a 16-bit consumer.
      TRY(Insert(kSoundFilterType, kFormatConverterSubtype));
    }
    if (wanted_ & kSoundIsSource) TRY(Insert(kSoundFilterType, kSoundSourceSubtype));
    // Empty if both ends are plain and alike and the flags ask for nothing.
    return head_.Take();
  }

 private:
  /// Adds the component that suits both ends best or, behind a format converter, any that will do.
  Error Insert(FourCc type, FourCc subtype, uint32_t feature = 0) {
    // The ideal component gives what the tail takes and takes what the producer gives. Only the
    // feature and the output flags that both ends share are required; the others just raise the
    // score.
    ComponentKey key = {.type = type,
                        .subtype = subtype,
                        .flags = wanted_ | Takes(tailFlags_) << kSoundGivesShift | Gives(producerFlags_),
                        .flagsMask = (Takes(tailFlags_) & Gives(producerFlags_)) << kSoundGivesShift | feature};
    if (AppendBest(key)) return Error::kNone;
    // Nothing fits directly, so a format converter becomes the tail, and the demands on the
    // component behind it are loosened step by step. The feature stays required throughout.
    if (!AppendAny({.type = kSoundFilterType, .subtype = kFormatConverterSubtype})) {
      return Error::kSoundHardwareUnavailable;
    }
    for (uint32_t kept = kFirstRelaxedMask; kept != 0; kept >>= 1) {
      key.flagsMask = (key.flagsMask & kept) | feature;
      if (AppendAny(key)) return Error::kNone;
    }
    return Error::kSoundHardwareUnavailable;
  }

  /// Tries the match that shares most flags with the key, and then the one that it displaced.
  bool AppendBest(const ComponentKey& key) {
    Component best = Component::kNone;
    Component runnerUp = Component::kNone;
    int bestScore = -1;
    for (Component next = Component::kNone; (next = NextMatchingComponent(next, &key)) != Component::kNone;) {
      const int score = std::popcount(KeyOf(next).flags & key.flags);
      // A tie keeps the earlier one. Scores of 2, 4 and 3 make the 4 best and the 2 runner-up; the
      // 3 is not tried.
      if (score <= bestScore) continue;
      bestScore = score;
      runnerUp = std::exchange(best, next);
    }
    return Append(best) || Append(runnerUp);
  }

  bool AppendAny(const ComponentKey& key) {
    for (Component next = Component::kNone; (next = NextMatchingComponent(next, &key)) != Component::kNone;) {
      if (Append(next)) return true;
    }
    return false;
  }

  bool Append(Component component) {
    OwnedInstance instance(OpenInstanceOrZero(component));
    if (!instance) return false;
    SoundDataDescriptor* offered = nullptr;
    // The first component must agree on a format with the consumer; each later one becomes the
    // source of the tail. On failure the chain is unchanged, so the caller can try another
    // candidate.
    const Error joined = head_ ? AttachSource(tail_, SoundSourceId::kNone, instance.Get())
                               : NegotiateOutputFormat(instance.Get(), &consumer_, &offered);
    if (Failed(joined)) return false;

    tail_ = instance.Take();
    // The builder owns just the head; `tail_` is a bare handle.
    if (!head_) head_.Reset(tail_);
    tailFlags_ = KeyOf(component).flags;
    wanted_ &= ~(tailFlags_ & kFeatureMask);
    return true;
  }

  const SoundDataDescriptor& producer_;
  const SoundDataDescriptor& consumer_;
  uint32_t wanted_;
  // These two initialisers read the references, which must stay declared above them.
  uint32_t producerFlags_ = FlagsOf(producer_);
  uint32_t tailFlags_ = FlagsOf(consumer_);
  OwnedInstance head_;
  ComponentInstance tail_ = ComponentId::kNone;
};

}  // namespace

Error BuildSoundChain(const SoundDataDescriptor* producer, const SoundDataDescriptor* consumer, SoundChainFormat* built,
                      uint32_t builderFlags, ComponentInstance* head, Word) {
  if (built->format == producer->format && built->sampleSize == producer->sampleSize &&
      built->builderFlags == builderFlags) {
    return Error::kNone;
  }
  const ResourceFileKeeper keeper;
  *built = {};
  if (*head != ComponentId::kNone) CloseInstance(std::exchange(*head, ComponentId::kNone));

  *head = TRY(ChainBuilder(*producer, *consumer, builderFlags).Build());
  *built = std::bit_cast<SoundChainFormat>(*producer);
  // The copy has put the producer's own bits here, so the flags that the next call compares must
  // be written after it.
  built->builderFlags = builderFlags;
  return Error::kNone;
}

Error OpenOutputMixer(const SoundDataDescriptor* format, Word, ComponentInstance* mixer) {
  const ResourceFileKeeper keeper;
  OwnedInstance opened(OpenFirstWorkingComponentOrZero(kSoundMixerType, kSoundMixerSubtype));
  if (!opened) return Error::kOutOfMemory;
  SoundDataDescriptor* offered = nullptr;
  // If this fails, `opened` still owns the mixer and `*mixer` is left alone.
  TRY(NegotiateOutputFormat(opened.Get(), format, &offered));
  *mixer = opened.Take();
  return Error::kNone;
}

Error CloseOutputMixer(ComponentInstance mixer) { return CloseInstance(mixer); }

}  // namespace hvml::sound
