// The map of a resource file: which resources it has, and where their data lies.
#pragma once

#include "hvml/resources.h"
#include "storage/files/embedded_forks.h"
#include "support/buffer.h"
#include "support/byte_reader.h"
#include "support/byte_writer.h"

namespace hvml::resources {

using files::ResourceForkHeader;

inline constexpr uint16_t kNoName = 0xFFFF;
/// A stored map has 24 bits for the place of a block.
inline constexpr uint32_t kMaxBlockOffset = 0xFFFFFF;

struct ResourceEntry {
  FourCc type = 0;
  int16_t id = 0;
  uint8_t attributes = 0;
  uint16_t nameOffset = kNoName;
  /// Of the block, a length word and the data, from the start of the data area.
  uint32_t blockOffset = 0;
  /// What the block's length word says. The store fills this in before its first edit.
  int32_t storedSize = 0;
  /// Null until the resource is asked for.
  Handle handle = nullptr;
};

/// Adding or removing an entry moves the others.
class ResourceMap {
 public:
  /// kResourceFileNotFound if a list leaves the map or overlaps another. A name that leaves the map is dropped.
  static Result<ResourceMap> Read(ByteView stored);

  /// Whether the 16-bit offsets of the stored form reach everything.
  bool FitsStoredForm() const { return FitsWith(0, 0); }
  size_t StoredSize() const;
  /// Leaves out the marks that say what is still to be written. The entries must fit the stored form.
  void Write(ByteWriter& writer, const ResourceForkHeader& header) const;
  void ClearChangeMarks();

  /// Those of one type stand together, in the order in which they were added.
  std::span<ResourceEntry> Entries() { return entries_; }
  std::span<const ResourceEntry> Entries() const { return entries_; }

  ResourceEntry* Find(FourCc type, int16_t id);
  /// Without regard to case.
  ResourceEntry* FindNamed(FourCc type, std::string_view name);
  ResourceEntry* FindHolding(Handle handle);

  /// Empty for an entry without a name.
  std::string_view NameOf(const ResourceEntry& entry) const;

  // An edit that the stored form could not hold answers kEndOfFile and changes nothing. An empty name is no name.

  Result<ResourceEntry*> Add(FourCc type, int16_t id, std::string_view name);
  Error Rename(ResourceEntry& entry, std::string_view name);
  void Remove(ResourceEntry& entry);

  uint8_t attributes = 0;  ///< ResourceFileAttributeBits.

 private:
  Error ReadReferenceLists(ByteView stored, size_t typeListOffset);
  void DropBrokenNames();
  size_t CountTypes() const;
  size_t NameListOffset() const;
  bool FitsWith(size_t moreTypes, size_t moreEntries) const;
  size_t StoredNameBytes(const ResourceEntry& entry) const;
  void RemoveName(ResourceEntry& entry);

  Buffer<ResourceEntry> entries_;
  /// The name list as it is stored, since several entries may share a name.
  Buffer<uint8_t> names_;
  /// A second byte of attributes, which is only carried along.
  uint8_t chainAttributes_ = 0;
};

}  // namespace hvml::resources
