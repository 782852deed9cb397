#pragma once

#include <array>

#include "support/bytes.h"

namespace hvml::file_data {

/// The part of a read that is still to be done.
struct Range {
  uint8_t* destination;
  int64_t offset;
  int32_t size;

  void Advance(int32_t count) {
    destination += count;
    offset += count;
    size -= count;
  }

  /// Takes what it can use of `bytes`, which the file holds at `at`, and answers whether there was any.
  bool TakeFrom(ByteView bytes, int64_t at);
};

/// A buffer cut into equal slots, each holding one aligned piece of a file. It does no reading itself: a reader claims
/// slots, fills them, and says how much it got.
class ReadCache {
 public:
  static constexpr int kMaxSlots = 8;

  struct Shape {
    int32_t bytes;
    int slots;
  };
  static Shape ShapeForDataRate(int64_t bytesPerSecond);

  /// One slot, or two neighbours, emptied for the piece of the file at `offset`.
  struct Claim {
    int slot;
    int64_t offset;
    ByteSpan room;
  };

  ReadCache() = default;
  ReadCache(ByteSpan buffer, int slots) : buffer_(buffer), slotCount_(slots) {}

  ByteSpan Memory() const { return buffer_; }
  int32_t SlotSize() const { return static_cast<int32_t>(buffer_.size()) / slotCount_; }
  int64_t Align(int64_t offset) const { return offset - offset % SlotSize(); }
  bool IsEmpty() const;

  /// Gives `range` as much of its beginning as the slots hold.
  void Serve(Range& range);

  /// Takes the slots that have gone unused the longest. Only one claim may be outstanding.
  Claim ClaimAt(int64_t offset, bool pair);
  void Filled(const Claim& claim, int32_t count);

  void Discard() { slots_ = {}; }

 private:
  struct Slot {
    int64_t offset;
    int32_t size;  ///< 0 when free; less than a slot where the file ended.
    uint64_t lastUse;
  };

  ByteSpan buffer_;
  int slotCount_ = 1;
  std::array<Slot, kMaxSlots> slots_ = {};
  uint64_t uses_ = 0;
};

}  // namespace hvml::file_data
