/*
 * Keeps a sequence's candidate codecs and opens one when it is wanted. ChooseSequenceCodec first
 * compares the registry's seed with the one kept in the list, drops the list if a component in it
 * has gone, and then either settles on the codec that the caller named or takes the fastest that
 * opens. Failures stay marked in the entries from call to call, so a codec that would not open is
 * passed over until the caller forgives it. Emptying the list also closes the instances that are
 * not lent, and pointers to its entries end with it.
 */
#include "compression/sequences/codec_list.h"

#include "compression/search/codec_search.h"
#include "compression/sequences/codec_memory.h"
#include "compression/sequences/completion.h"
#include "compression/sequences/sequence.h"
#include "hvml/codecs.h"
#include "hvml/components.h"

namespace hvml::compression {
namespace {

/// Either kind of codec coming or going changes it.
int32_t RegistrySeed() { return ComponentTypeSeed(kCompressorType) ^ ComponentTypeSeed(kDecompressorType) << 16; }

// Zero and negative values are selection modes.
bool NamesACodec(Component choice) { return static_cast<int32_t>(choice) > 0; }

/// `codec` is a component or an instance.
Error Describe(ComponentId codec, SequenceCodecEntry& entry) {
  ComponentKey key{};
  TRY(DescribeComponent(codec, &key, nullptr, nullptr, nullptr));
  // The component's number comes back in the key's flags mask, so an instance too is listed under
  // its component.
  entry.component = Component{key.flagsMask};
  entry.componentFlags = key.flags;
  return DescribeCodec(codec, &entry.info);
}

void AddUnlistedCodecs(CodecList& list, const CodecFilter& filter) {
  for (Component next = NextCodec(Component::kNone, filter); next != Component::kNone; next = NextCodec(next, filter)) {
    // A codec already listed keeps its open instance and its marks.
    if (std::ranges::count(list.entries, next, &SequenceCodecEntry::component)) continue;
    SequenceCodecEntry entry;
    if (!Failed(Describe(next, entry))) list.entries.push_back(entry);
  }
}

void GiveTimeBase(const Sequence& sequence, ComponentInstance instance) {
  if (sequence.timeBase) AttachTimeBase(instance, sequence.timeBase);
}

Error Open(Sequence& sequence, SequenceCodecEntry& entry) {
  if (entry.instance != ComponentInstance::kNone) return Error::kNone;
  if (Failed(OpenInstanceOfComponent(entry.component, &entry.instance))) return Error::kCannotOpenCodec;
  entry.canLend.reset();
  // Another entry with the number holds an instance that was closed under the sequence, as when its component went.
  for (SequenceCodecEntry& other : sequence.codecs.entries) {
    if (&other != &entry && other.instance == entry.instance) {
      // Cleared without closing, because closing that number would now close the instance just
      // opened.
      other.instance = ComponentInstance::kNone;
      other.canLend.reset();
      ForgetLender(sequence, entry.instance);
    }
  }
  GiveTimeBase(sequence, entry.instance);
  return Error::kNone;
}

Result<SequenceCodecEntry*> RequestedCodec(Sequence& sequence, const CodecFilter& filter) {
  CodecList& list = sequence.codecs;
  // One entry is not enough, as FreeSequenceCodecList leaves one that has no instance yet.
  if (list.entries.size() != 1 || list.entries.front().instance == ComponentInstance::kNone) {
    OpenedCodec codec = TRY(OpenCodec(list.requested, filter));
    // Asked before Take gives the instance up.
    const bool isLent = codec.IsLent();
    UseOnlyCodec(sequence, codec.Take(), isLent);
  }
  return &list.entries.front();
}

SequenceCodecEntry* FastestCandidate(CodecList& list, uint32_t anyOfFlags, CodecSide side) {
  const auto speed = side == CodecSide::kCompressor ? +[](const CodecInfoRecord& info) { return info.compressSpeed; }
                                                    : +[](const CodecInfoRecord& info) { return info.decompressSpeed; };
  SequenceCodecEntry* fastest = nullptr;
  for (SequenceCodecEntry& entry : list.entries) {
    if (entry.hasFailed || (anyOfFlags && !(entry.componentFlags & anyOfFlags))) continue;
    // A smaller number counts as faster, and a tie keeps the earlier entry: of 20, 12 and 12 the
    // second is chosen.
    if (!fastest || speed(entry.info) < speed(fastest->info)) fastest = &entry;
  }
  return fastest;
}

}  // namespace

SequenceCodecEntry* CodecList::EntryOf(ComponentInstance instance) {
  // Entries not yet opened also hold kNone, and the first of them would be found.
  if (instance == ComponentInstance::kNone) return nullptr;
  const auto found = std::ranges::find(entries, instance, &SequenceCodecEntry::instance);
  return found == entries.end() ? nullptr : &*found;
}

Result<SequenceCodecEntry*> ChooseSequenceCodec(Sequence& sequence, uint32_t anyOfFlags, uint32_t choice) {
  CodecList& list = sequence.codecs;
  const CodecFilter filter = {sequence.codecType,
                              choice & kChooseCompressor ? CodecSide::kCompressor : CodecSide::kDecompressor};
  const int32_t seed = RegistrySeed();
  const bool registryChanged = std::exchange(list.registrySeed, seed) != seed;
  // Comes before the search, since it may empty the list that AddUnlistedCodecs then fills again.
  if (registryChanged) DropVanishedCodecs(&sequence);
  if (NamesACodec(list.requested)) return RequestedCodec(sequence, filter);
  if (registryChanged || list.entries.empty()) AddUnlistedCodecs(list, filter);

  if (choice & kForgiveFailures) {
    for (SequenceCodecEntry& entry : list.entries) entry.hasFailed = false;
  }
  Error failure = Error::kNoCodec;
  // Each failure marks its entry, which FastestCandidate then leaves out, so the loop ends. The
  // caller gets the last failure to open, or kNoCodec if no entry qualified.
  while (SequenceCodecEntry* entry = FastestCandidate(list, anyOfFlags, filter.side)) {
    failure = Open(sequence, *entry);
    if (!Failed(failure)) return entry;
    entry->hasFailed = true;
  }
  return failure;
}

SequenceCodecEntry* NextFallbackCodec(Sequence& sequence, SequenceCodecEntry& tried) {
  tried.wasTried = true;
  for (SequenceCodecEntry& entry : sequence.codecs.entries) {
    // Goes by list order, not speed. An entry that does not open stays unmarked, and is tried
    // again at the next call.
    if (!entry.wasTried && !Failed(Open(sequence, entry))) return &entry;
  }
  return nullptr;
}

void UseOnlyCodec(Sequence& sequence, ComponentInstance instance, bool isLent) {
  ReleaseSequenceCodecInstances(&sequence);
  SequenceCodecEntry entry = {.instance = instance, .isLent = isLent};
  Describe(instance, entry);
  sequence.codecs.entries = {entry};
  // With an older seed, the next ChooseSequenceCodec would take the registry for changed.
  sequence.codecs.registrySeed = RegistrySeed();
  GiveTimeBase(sequence, instance);
}

void ReleaseSequenceCodecInstances(SequenceId sequence) {
  if (!IsOpenSequence(sequence)) return;
  CodecList& list = sequence->codecs;
  // Queued work is drained while the instance is still open and `current` still names it.
  if (sequence->state.Has(kCodecHasWork)) DrainSequenceQueue(list.current, sequence, true);
  list.current = ComponentInstance::kNone;
  for (const SequenceCodecEntry& entry : std::exchange(list.entries, {})) {
    if (entry.instance == ComponentInstance::kNone || entry.isLent) continue;
    CloseInstance(entry.instance);
    ForgetLender(*sequence, entry.instance);
  }
}

Error FreeSequenceCodecList(SequenceId sequence, Component component) {
  if (!IsOpenSequence(sequence)) return Error::kBadParameter;
  ReleaseSequenceCodecInstances(sequence);
  // When the caller has named no codec, this is the sole candidate until the registry changes,
  // because a list with an entry in it is not searched for again.
  sequence->codecs.entries = {{.component = component}};
  return Error::kNone;
}

void DropVanishedCodecs(SequenceId sequence) {
  if (!IsOpenSequence(sequence)) return;
  const auto hasVanished = [](const SequenceCodecEntry& entry) {
    return Failed(DescribeComponent(entry.component, nullptr, nullptr, nullptr, nullptr));
  };
  if (std::ranges::any_of(sequence->codecs.entries, hasVanished)) ReleaseSequenceCodecInstances(sequence);
}

}  // namespace hvml::compression
