/*
 * Keeps recently read pieces of a file in slots and copies them out to later reads. A reader lets
 * the cache serve a range first, claims room for what is still missing, reads into it and reports
 * the byte count, which makes the slots valid. A use counter, raised on each serve and fill,
 * decides which slots are given up next.
 */
#include "components/file_data/read_cache.h"

#include <algorithm>
#include <cstring>

namespace hvml::file_data {

// Only the front of the range can be taken. For 500 bytes at 1000 and a piece of 400 at 800, 200
// are skipped and 200 copied, leaving 300 at 1200.
bool Range::TakeFrom(ByteView bytes, int64_t at) {
  const int64_t skipped = offset - at;
  if (size == 0 || skipped < 0 || skipped >= std::ssize(bytes)) return false;
  const auto count = static_cast<int32_t>(std::min<int64_t>(size, std::ssize(bytes) - skipped));
  std::memmove(destination, bytes.data() + skipped, count);
  Advance(count);
  return true;
}

ReadCache::Shape ReadCache::ShapeForDataRate(int64_t bytesPerSecond) {
  constexpr int32_t kKilobyte = 1024;
  if (bytesPerSecond > 170 * kKilobyte) return {256 * kKilobyte, 8};
  if (bytesPerSecond > 64 * kKilobyte) return {128 * kKilobyte, 8};
  if (bytesPerSecond > 8 * kKilobyte) return {64 * kKilobyte, 8};
  return {32 * kKilobyte, 4};
}

bool ReadCache::IsEmpty() const {
  return std::ranges::all_of(slots_, [](const Slot& slot) { return slot.size == 0; });
}

void ReadCache::Serve(Range& range) {
  // Slots are in no file order, so a pass that served something is followed by another.
  for (bool served = !buffer_.empty(); served && range.size > 0;) {
    served = false;
    for (int i = 0; i < slotCount_; ++i) {
      if (!range.TakeFrom(buffer_.subspan(i * SlotSize(), slots_[i].size), slots_[i].offset)) continue;
      slots_[i].lastUse = ++uses_;
      served = true;
    }
  }
}

ReadCache::Claim ReadCache::ClaimAt(int64_t offset, bool pair) {
  const int width = pair ? 2 : 1;
  // A pair counts as used when its later half was, so a fresh neighbour protects an old slot.
  const auto lastUse = [&](int first) { return std::max(slots_[first].lastUse, slots_[first + width - 1].lastUse); };
  int oldest = 0;
  for (int first = 1; first + width <= slotCount_; ++first) {
    if (lastUse(first) < lastUse(oldest)) oldest = first;
  }
  std::fill_n(&slots_[oldest], width, Slot{});
  return {oldest, Align(offset), buffer_.subspan(oldest * SlotSize(), width * SlotSize())};
}

void ReadCache::Filled(const Claim& claim, int32_t count) {
  count = std::min(count, static_cast<int32_t>(claim.room.size()));
  for (int32_t done = 0, slot = claim.slot; done < count; done += SlotSize(), ++slot) {
    slots_[slot] = {claim.offset + done, std::min(count - done, SlotSize()), ++uses_};
  }
}

}  // namespace hvml::file_data
