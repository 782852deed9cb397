// Writing a changed resource file back.
//
// Packing overwrites blocks that have yet to move, so those are first copied behind everything else. A full disk then
// stops the work before anything is lost, and whichever write fails, every entry still leads to its data.
#include <array>

#include "storage/resources/resource_store.h"

namespace hvml::resources {

/// Where a block is to go, and what it is to hold.
struct ResourceStore::Placement {
  ResourceEntry* entry;
  bool fromMemory;
  ByteView data;
  int64_t blockOffset;

  int64_t BlockBytes() const { return int64_t{kBlockHeaderBytes} + (fromMemory ? data.size() : entry->storedSize); }
  /// An empty block is simply written anew; it may be one that was damaged.
  bool IsCopied() const { return !fromMemory && entry->storedSize > 0 && blockOffset != entry->blockOffset; }
};

Result<Buffer<ResourceStore::Placement>> ResourceStore::PlanBlocks(LoadedDataOf loadedData) {
  Buffer<Placement> plan;
  bool packs = map_.attributes & kResourceFileNeedsCompaction;
  for (ResourceEntry& entry : map_.Entries()) {
    const std::optional<ByteView> data = entry.attributes & kResourceChanged ? loadedData(entry) : std::nullopt;
    if (!plan.Push({&entry, data.has_value(), data.value_or(ByteView()), entry.blockOffset})) {
      return Error::kOutOfMemory;
    }
    // An empty block is written too, which one that shares its bytes with another must not be.
    if (data || entry.storedSize == 0) packs = packs || !FitsInPlace(entry, data ? data->size() : 0);
  }
  std::ranges::sort(plan, {}, [](const Placement& p) { return std::pair(p.blockOffset, p.entry); });
  if (!packs) return plan;

  map_.attributes |= kResourceFileNeedsCompaction;
  int64_t next = 0;
  for (Placement& placement : plan) {
    if (next > kMaxBlockOffset) return Error::kEndOfFile;
    placement.blockOffset = next;
    next += placement.BlockBytes();
  }
  return plan;
}

Error ResourceStore::MoveAside(std::span<const Placement> plan, int64_t newEnd) {
  end_ = std::max(end_, newEnd);
  int64_t asideBytes = 0;
  for (const Placement& placement : plan) asideBytes += placement.IsCopied() ? placement.BlockBytes() : 0;
  TRY(Reserve(end_ + asideBytes));

  for (const Placement& placement : plan) {
    if (!placement.IsCopied()) continue;
    const auto aside = static_cast<uint32_t>(FreeOffset());
    TRY(CopyBlock(*placement.entry, aside));
    NoteBlock(*placement.entry, aside, placement.entry->storedSize);
  }
  return Error::kNone;
}

Error ResourceStore::PutInPlace(const Placement& placement) {
  ResourceEntry& entry = *placement.entry;
  if (placement.IsCopied()) {
    TRY(CopyBlock(entry, placement.blockOffset));
  } else if (placement.fromMemory || entry.storedSize == 0) {
    TRY(WriteLoadedBlock(placement.blockOffset, entry.type, placement.data));
  }
  NoteBlock(entry, static_cast<uint32_t>(placement.blockOffset),
            static_cast<int32_t>(placement.BlockBytes() - kBlockHeaderBytes));
  return Error::kNone;
}

Error ResourceStore::WriteMapAndHeader(const ResourceForkHeader& header) {
  ByteWriter map;
  map_.Write(map, header);
  if (!map.Ok()) return Error::kOutOfMemory;
  TRY(fork_.Write(header.mapOffset, map.Written()));

  std::array<uint8_t, files::kResourceForkHeaderBytes> storedHeader;
  ByteWriter writer(storedHeader);
  files::WriteResourceForkHeader(writer, header);
  TRY(fork_.Write(0, storedHeader));
  header_ = header;
  return Error::kNone;
}

Error ResourceStore::WriteBack(LoadedDataOf loadedData) {
  if (IsReadOnly()) return Error::kBadResourceMap;
  if (!(map_.attributes & kResourceFileChanged)) return Error::kNone;
  if (!map_.FitsStoredForm()) return Error::kEndOfFile;
  TRY(MeasureBlocks());

  const Buffer<Placement> plan = TRY(PlanBlocks(loadedData));
  int64_t dataLength = map_.attributes & kResourceFileNeedsCompaction ? 0 : header_.dataLength;
  for (const Placement& block : plan) dataLength = std::max(dataLength, block.blockOffset + block.BlockBytes());
  const int64_t newEnd = PositionOf(dataLength) + map_.StoredSize();

  TRY(Reserve(newEnd));
  TRY(MoveAside(plan, newEnd));
  for (const Placement& placement : plan) TRY(PutInPlace(placement));
  TRY(WriteMapAndHeader({.dataOffset = header_.dataOffset,
                         .mapOffset = static_cast<uint32_t>(PositionOf(dataLength)),
                         .dataLength = static_cast<uint32_t>(dataLength),
                         .mapLength = static_cast<uint32_t>(map_.StoredSize())}));

  const bool lost = std::ranges::any_of(plan, [](const Placement& placement) {
    return (placement.entry->attributes & kResourceChanged) && !placement.fromMemory;
  });
  map_.ClearChangeMarks();
  end_ = newEnd;
  TRY(fork_.SetLength(newEnd));
  return lost ? Error::kNullHandle : Error::kNone;
}

}  // namespace hvml::resources
