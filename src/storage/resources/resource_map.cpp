// A stored map is a header, a type list, a reference list for each type, and a name list.
#include "storage/resources/resource_map.h"

#include "support/text.h"

namespace hvml::resources {
namespace {

/// Room for a copy of the fork's header, a link and a reference number, none of which means anything in a file.
constexpr size_t kReservedBytes = 22;
constexpr size_t kTypeListOffset = 28;
constexpr size_t kCountBytes = 2;
constexpr size_t kTypeEntryBytes = 8;
constexpr size_t kReferenceBytes = 12;
constexpr size_t kStoredHandleBytes = 4;
constexpr uint8_t kRunTimeChainAttributes = 0x1E;
constexpr uint8_t kFileChangeMarks = kResourceFileChanged | kResourceFileNeedsCompaction;

/// Counts are stored less one, so that all one bits mean none.
size_t ReadCount(ByteReader& reader) { return static_cast<uint16_t>(reader.U16() + 1); }
void WriteCount(ByteWriter& writer, size_t count) { writer.U16(static_cast<uint16_t>(count - 1)); }

struct ReferenceList {
  FourCc type;
  size_t count;
  size_t offset;  ///< From the start of the type list.
};

/// Whether the lists lie between the two offsets, clear of each other.
bool AreDisjointWithin(std::span<ReferenceList> lists, size_t start, size_t end) {
  std::ranges::sort(lists, {}, &ReferenceList::offset);
  for (const ReferenceList& list : lists) {
    if (list.offset < start) return false;
    start = list.offset + list.count * kReferenceBytes;
  }
  return start <= end;
}

ResourceEntry ReadReference(ByteReader reference, FourCc type) {
  ResourceEntry entry = {.type = type, .id = reference.I16()};
  entry.nameOffset = reference.U16();
  entry.attributes = reference.U8();
  entry.blockOffset = reference.U24();
  return entry;
}

void WriteReference(ByteWriter& writer, const ResourceEntry& entry) {
  writer.I16(entry.id);
  writer.U16(entry.nameOffset);
  writer.U8(entry.attributes & ~kResourceChanged);
  writer.U24(entry.blockOffset);
  writer.Zeros(kStoredHandleBytes);
}

/// The index behind the run of entries that have the type of the one at `first`.
size_t EndOfType(std::span<const ResourceEntry> entries, size_t first) {
  size_t end = first;
  while (end < entries.size() && entries[end].type == entries[first].type) ++end;
  return end;
}

template <typename Predicate>
ResourceEntry* FindEntry(std::span<ResourceEntry> entries, Predicate matches) {
  const auto found = std::ranges::find_if(entries, matches);
  return found == entries.end() ? nullptr : &*found;
}

}  // namespace

Result<ResourceMap> ResourceMap::Read(ByteView stored) {
  ResourceMap map;
  ByteReader reader(stored);
  reader.Skip(kReservedBytes);
  map.attributes = reader.U8();
  map.chainAttributes_ = reader.U8() & ~kRunTimeChainAttributes;
  const size_t typeListOffset = reader.U16();
  const size_t nameListOffset = reader.U16();
  if (!reader.Ok() || typeListOffset < kTypeListOffset || std::max(typeListOffset, nameListOffset) > stored.size()) {
    return Error::kResourceFileNotFound;
  }

  TRY(map.ReadReferenceLists(stored, typeListOffset));
  if (!map.names_.Assign(stored.subspan(nameListOffset))) return Error::kOutOfMemory;
  map.DropBrokenNames();
  return map;
}

Error ResourceMap::ReadReferenceLists(ByteView stored, size_t typeListOffset) {
  const ByteView typeList = stored.subspan(typeListOffset);
  ByteReader reader(typeList);
  const size_t typeCount = ReadCount(reader);
  if (!reader.Holds(typeCount, kTypeEntryBytes)) return Error::kResourceFileNotFound;

  Buffer<ReferenceList> lists;
  Buffer<ReferenceList> sorted;
  for (size_t i = 0; i < typeCount; ++i) {
    const ReferenceList list = {reader.FourCc(), ReadCount(reader), reader.U16()};
    if (list.count > 0 && !(lists.Push(list) && sorted.Push(list))) return Error::kOutOfMemory;
  }
  if (!AreDisjointWithin(sorted, reader.Position(), typeList.size())) return Error::kResourceFileNotFound;

  for (const ReferenceList& list : lists) {
    reader.Seek(list.offset);
    for (size_t i = 0; i < list.count; ++i) {
      if (!entries_.Push(ReadReference(reader.Slice(kReferenceBytes), list.type))) return Error::kOutOfMemory;
    }
  }
  return Error::kNone;
}

void ResourceMap::DropBrokenNames() {
  size_t used = 0;
  for (ResourceEntry& entry : entries_) {
    if (entry.nameOffset == kNoName) continue;
    if (entry.nameOffset < names_.size() && StoredNameBytes(entry) <= names_.size() - entry.nameOffset) {
      used = std::max(used, entry.nameOffset + StoredNameBytes(entry));
    } else {
      entry.nameOffset = kNoName;
    }
  }
  names_.Truncate(used);
}

size_t ResourceMap::CountTypes() const {
  size_t count = 0;
  for (size_t first = 0; first < entries_.size(); first = EndOfType(entries_, first)) ++count;
  return count;
}

size_t ResourceMap::NameListOffset() const {
  return kTypeListOffset + kCountBytes + CountTypes() * kTypeEntryBytes + entries_.size() * kReferenceBytes;
}

bool ResourceMap::FitsWith(size_t moreTypes, size_t moreEntries) const {
  return NameListOffset() + moreTypes * kTypeEntryBytes + moreEntries * kReferenceBytes <= UINT16_MAX;
}

size_t ResourceMap::StoredSize() const { return NameListOffset() + names_.size(); }

void ResourceMap::Write(ByteWriter& writer, const ResourceForkHeader& header) const {
  // The copy of the header is in host order. No reader looks at it.
  for (const uint32_t word : {header.dataOffset, header.mapOffset, header.dataLength, header.mapLength}) {
    writer.Little<uint32_t>(word);
  }
  writer.Zeros(kReservedBytes - files::kResourceForkHeaderBytes);
  writer.U8(attributes & ~kFileChangeMarks);
  writer.U8(chainAttributes_);
  writer.U16(kTypeListOffset);
  writer.U16(static_cast<uint16_t>(NameListOffset()));

  const size_t typeCount = CountTypes();
  WriteCount(writer, typeCount);
  for (size_t first = 0, end; first < entries_.size(); first = end) {
    end = EndOfType(entries_, first);
    writer.FourCc(entries_[first].type);
    WriteCount(writer, end - first);
    writer.U16(static_cast<uint16_t>(kCountBytes + typeCount * kTypeEntryBytes + first * kReferenceBytes));
  }
  for (const ResourceEntry& entry : entries_) WriteReference(writer, entry);
  writer.Bytes(names_);
}

void ResourceMap::ClearChangeMarks() {
  attributes &= ~kFileChangeMarks;
  for (ResourceEntry& entry : entries_) entry.attributes &= ~kResourceChanged;
}

ResourceEntry* ResourceMap::Find(FourCc type, int16_t id) {
  return FindEntry(entries_, [&](const ResourceEntry& entry) { return entry.type == type && entry.id == id; });
}

ResourceEntry* ResourceMap::FindNamed(FourCc type, std::string_view name) {
  return FindEntry(entries_, [&](const ResourceEntry& entry) {
    return entry.type == type && entry.nameOffset != kNoName && EqualIgnoringCase(NameOf(entry), name);
  });
}

ResourceEntry* ResourceMap::FindHolding(Handle handle) {
  return handle ? FindEntry(entries_, [&](const ResourceEntry& entry) { return entry.handle == handle; }) : nullptr;
}

std::string_view ResourceMap::NameOf(const ResourceEntry& entry) const {
  return entry.nameOffset == kNoName ? "" : ByteReader(ByteView(names_).subspan(entry.nameOffset)).PString();
}

size_t ResourceMap::StoredNameBytes(const ResourceEntry& entry) const { return 1 + names_[entry.nameOffset]; }

Result<ResourceEntry*> ResourceMap::Add(FourCc type, int16_t id, std::string_view name) {
  const size_t first = std::ranges::find(entries_, type, &ResourceEntry::type) - entries_.begin();
  if (!FitsWith(first == entries_.size() ? 1 : 0, 1)) return Error::kEndOfFile;

  const size_t index = EndOfType(entries_, first);
  if (!entries_.Insert(index, {.type = type, .id = id})) return Error::kOutOfMemory;
  if (const Error error = Rename(entries_[index], name); Failed(error)) {
    entries_.Erase(index);
    return error;
  }
  return &entries_[index];
}

Error ResourceMap::Rename(ResourceEntry& entry, std::string_view name) {
  if (!name.empty() && names_.size() >= kNoName) return Error::kEndOfFile;
  if (!names_.Reserve(names_.size() + sizeof(PString))) return Error::kOutOfMemory;
  RemoveName(entry);
  if (name.empty()) return Error::kNone;

  const PString stored = PString::From(name);
  entry.nameOffset = static_cast<uint16_t>(names_.size());
  return names_.Push(stored.length) && names_.Append(AsBytes(stored.View())) ? Error::kNone : Error::kOutOfMemory;
}

void ResourceMap::RemoveName(ResourceEntry& entry) {
  if (entry.nameOffset == kNoName) return;
  const size_t size = StoredNameBytes(entry);
  const size_t start = std::exchange(entry.nameOffset, kNoName);

  const auto sharesBytes = [&](const ResourceEntry& other) {
    return other.nameOffset != kNoName && other.nameOffset < start + size &&
           start < other.nameOffset + StoredNameBytes(other);
  };
  if (std::ranges::any_of(entries_, sharesBytes)) return;

  names_.Erase(start, size);
  for (ResourceEntry& other : entries_) {
    if (other.nameOffset != kNoName && other.nameOffset > start) other.nameOffset -= size;
  }
}

void ResourceMap::Remove(ResourceEntry& entry) {
  RemoveName(entry);
  entries_.Erase(&entry - entries_.begin());
}

}  // namespace hvml::resources
