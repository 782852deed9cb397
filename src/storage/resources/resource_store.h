// A resource file in its fork: a header, a data area of blocks, and a map.
//
// Between write-backs the file keeps its old map, and a block that outgrows its place moves to the end of the fork.
// The write-back then packs the blocks and puts the new map behind them.
#pragma once

#include <optional>

#include "storage/resources/fork.h"
#include "storage/resources/resource_map.h"

namespace hvml::resources {

/// A block starts with the size of its data.
inline constexpr int32_t kBlockHeaderBytes = 4;

/// The data that an entry has in memory, if it has any. It is in host form, as loading made it.
using LoadedDataOf = std::optional<ByteView> (*)(const ResourceEntry& entry);

class ResourceStore {
 public:
  /// Writes a file without resources into an empty fork.
  static Error Create(const Fork& fork);
  /// kEndOfFile for an empty fork, kResourceFileNotFound for one that holds no sound header and map.
  static Result<ResourceStore> Open(const Fork& fork);

  ResourceMap& Map() { return map_; }
  bool IsReadOnly() const { return map_.attributes & kResourceFileReadOnly; }

  /// kEndOfFile for a block that passes the end of the fork.
  Result<int32_t> ReadDataSize(const ResourceEntry& entry) const;
  /// The caller has made sure that the block holds these bytes.
  Error ReadData(const ResourceEntry& entry, int32_t offset, ByteSpan buffer) const;
  /// What lies past the end of the data reads as zeros.
  Error ReadPart(const ResourceEntry& entry, int32_t offset, ByteSpan buffer) const;

  /// A new entry, marked changed, with an empty block and room for `size` bytes.
  Result<ResourceEntry*> Add(FourCc type, int16_t id, std::string_view name, int32_t size);
  void Remove(ResourceEntry& entry);
  Error Rename(ResourceEntry& entry, int16_t id, std::string_view name);
  /// Makes sure that the fork has room for `size` bytes of data. The block stays as it is until they are written.
  Error MarkChanged(ResourceEntry& entry, int32_t size);

  /// Makes the block hold exactly `data`, which is in host form.
  Error WriteData(ResourceEntry& entry, ByteView data);
  /// Grows the block if it has to. The bytes are stored as they are.
  Error WritePart(ResourceEntry& entry, int32_t offset, ByteView bytes);
  /// Keeps what the block holds; new bytes are zeros.
  Error SetDataSize(ResourceEntry& entry, int64_t size);

  /// Writes the changed entries and the map. After a failure every resource is still there and still marked. A changed
  /// entry without data in memory keeps what its block holds, and makes the answer kNullHandle once the rest is
  /// written.
  Error WriteBack(LoadedDataOf loadedData);

 private:
  struct Placement;

  ResourceStore(const Fork& fork, const ResourceForkHeader& header, ResourceMap map, int32_t forkLength)
      : fork_(fork), header_(header), map_(std::move(map)), end_(forkLength) {}

  int64_t PositionOf(int64_t blockOffset) const { return header_.dataOffset + blockOffset; }
  /// The block offset of the first byte that nothing uses.
  int64_t FreeOffset() const { return end_ - header_.dataOffset; }

  Error MeasureBlocks();
  bool FitsInPlace(const ResourceEntry& entry, int64_t size) const;
  Result<uint32_t> ReserveBlock(const ResourceEntry& entry, int64_t size);
  Error Reserve(int64_t end);
  void NoteBlock(ResourceEntry& entry, uint32_t blockOffset, int32_t size);

  Error WriteBlockSize(int64_t blockOffset, int32_t size) const;
  Error WriteBlock(int64_t blockOffset, ByteView data) const;
  /// The types that loading converts are turned back into their stored form; the rest are written as they are.
  Error WriteLoadedBlock(int64_t blockOffset, FourCc type, ByteView loaded) const;
  Error CopyBlock(const ResourceEntry& entry, int64_t toOffset) const;
  Error WriteZeros(int64_t position, int64_t count) const;

  Result<Buffer<Placement>> PlanBlocks(LoadedDataOf loadedData);
  Error MoveAside(std::span<const Placement> plan, int64_t newEnd);
  Error PutInPlace(const Placement& placement);
  Error WriteMapAndHeader(const ResourceForkHeader& header);

  Fork fork_;
  /// As it is in the file.
  ResourceForkHeader header_;
  ResourceMap map_;
  /// Where the blocks and the stored map end. The fork may be longer.
  int64_t end_;
  bool measured_ = false;
};

}  // namespace hvml::resources
