// The codecs that could serve a sequence, and the choice among them.
#pragma once

#include <atomic>
#include <optional>
#include <vector>

#include "hvml/codec_records.h"
#include "support/result.h"

namespace hvml::compression {

struct SequenceCodecEntry {
  Component component = Component::kNone;
  ComponentInstance instance = ComponentInstance::kNone;  ///< Opened when the entry is first chosen.
  bool isLent = false;                                    ///< The instance is the host's, and is never closed.
  CodecInfoRecord info{};
  uint32_t componentFlags = 0;
  bool hasFailed = false;
  bool wasTried = false;  ///< With the current frame.
  /// Whether the instance can lend memory, asked the first time that the sequence wants some. It goes with the
  /// entry, so that an instance opened later under the same number is asked afresh.
  std::optional<bool> canLend;
};

struct CodecList {
  std::vector<SequenceCodecEntry> entries;  ///< Empty until a codec is first looked for.
  Component requested = Component::kNone;   ///< The component or instance that the caller named; or a selection mode.
  std::atomic<ComponentInstance> current = ComponentInstance::kNone;  ///< The one that had the last frame.
  int32_t registrySeed = 0;

  /// Null when the instance is not in the list.
  SequenceCodecEntry* EntryOf(ComponentInstance instance);
};

enum CodecChoiceFlags : uint32_t {
  kChooseCompressor = 0x1,  ///< Otherwise a decompressor.
  kForgiveFailures = 0x2,
};

/// The codec that the caller named; or else the fastest that has not failed and, unless `anyOfFlags` is 0, has one of
/// these component flags. It is open. The entry is good until the next search.
Result<SequenceCodecEntry*> ChooseSequenceCodec(DecompressionSequence& sequence, uint32_t anyOfFlags, uint32_t choice);

/// Marks `tried`, and answers the first decompressor that is not marked, open; null when none is left.
SequenceCodecEntry* NextFallbackCodec(DecompressionSequence& sequence, SequenceCodecEntry& tried);

/// Makes an open instance the sequence's only codec. The sequence closes it, unless it is lent.
void UseOnlyCodec(DecompressionSequence& sequence, ComponentInstance instance, bool isLent);

/// Closes the instances and empties the list.
void ReleaseSequenceCodecInstances(SequenceId sequence);
/// The same, leaving one entry for `component`.
Error FreeSequenceCodecList(SequenceId sequence, Component component);
/// Empties the list if any of its components is no longer registered.
void DropVanishedCodecs(SequenceId sequence);

}  // namespace hvml::compression
