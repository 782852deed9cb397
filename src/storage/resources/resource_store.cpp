/*
 * Reads and edits resource blocks directly in the fork, while the edits here change an open file's
 * map only in memory. A block that has to grow goes through ReserveBlock, which picks either its
 * present place or the end of what is in use. The bytes are written there first, and NoteBlock
 * then points the entry at them. Methods pass block offsets to each other, and PositionOf turns
 * these into fork positions. An entry's storedSize can be relied on only after MeasureBlocks, and
 * end_ never falls in these methods, so space that a block leaves behind is not handed out again
 * from the end.
 */
#include "storage/resources/resource_store.h"

#include <array>

#include "storage/resources/converters.h"
#include "support/scope.h"

namespace hvml::resources {
namespace {

// The data area is empty, so the map starts where the data would: 256 bytes and a map of 30 make a
// new file of 286.
constexpr ResourceForkHeader kEmptyFileHeader = {.dataOffset = 256, .mapOffset = 256, .dataLength = 0, .mapLength = 30};

constexpr int64_t kMaxDataSize = 0xFFFFFE;
/// No resource is added to a fork that it would bring to this length.
constexpr int64_t kForkLengthLimit = 0x1000000;
/// The most that one more resource takes besides its data: a type, a reference, a name and a length word.
constexpr int64_t kMaxEntryOverhead = 280;

constexpr size_t kCopyPieceBytes = 0x10000;

// Both ranges are half-open, so blocks that only touch do not overlap: 14 bytes at 0 and a block
// at 14 are clear of each other.
bool Overlap(int64_t start, int64_t size, int64_t otherStart, int64_t otherSize) {
  return start < otherStart + otherSize && otherStart < start + size;
}

}  // namespace

Error ResourceStore::Create(const Fork& fork) {
  if (TRY(fork.Length()) != 0) return Error::kFileExists;

  std::array<uint8_t, kEmptyFileHeader.mapOffset + kEmptyFileHeader.mapLength> file{};
  ByteWriter writer(file);
  files::WriteResourceForkHeader(writer, kEmptyFileHeader);
  writer.Zeros(kEmptyFileHeader.mapOffset - writer.Size());
  ResourceMap().Write(writer, kEmptyFileHeader);
  // Only in a new file is the map's copy of the header big-endian.
  std::copy_n(file.begin(), files::kResourceForkHeaderBytes, file.begin() + kEmptyFileHeader.mapOffset);

  const Error error = fork.Write(0, file);
  // The fork is emptied again, since a partly written file would make the next Create answer
  // kFileExists.
  if (Failed(error)) fork.SetLength(0);
  return error;
}

Result<ResourceStore> ResourceStore::Open(const Fork& fork) {
  const int32_t length = TRY(fork.Length());
  if (length == 0) return Error::kEndOfFile;

  std::array<uint8_t, files::kResourceForkHeaderBytes> room;
  // A fork shorter than a header is read only as far as it goes, and the validation gets the short
  // span together with the length.
  const ByteSpan storedHeader = ByteSpan(room).first(std::min(length, files::kResourceForkHeaderBytes));
  TRY(fork.Read(0, storedHeader));
  const ResourceForkHeader header = TRY(files::ValidateResourceHeader(length, storedHeader));

  Buffer<uint8_t> storedMap;
  if (!storedMap.Resize(header.mapLength)) return Error::kOutOfMemory;
  TRY(fork.Read(header.mapOffset, storedMap));
  return ResourceStore(fork, header, TRY(ResourceMap::Read(storedMap)), length);
}

Result<int32_t> ResourceStore::ReadDataSize(const ResourceEntry& entry) const {
  const int64_t room = TRY(fork_.Length()) - PositionOf(entry.blockOffset) - kBlockHeaderBytes;
  if (room < 0) return Error::kEndOfFile;

  uint8_t word[kBlockHeaderBytes];
  TRY(fork_.Read(PositionOf(entry.blockOffset), word));
  // Loaded without a sign, a word with its top bit set becomes a huge size and fails the
  // comparison with the room, instead of passing as a negative one.
  const auto size = LoadBig<uint32_t>(word);
  if (size > room) return Error::kEndOfFile;
  return static_cast<int32_t>(size);
}

Error ResourceStore::ReadData(const ResourceEntry& entry, int32_t offset, ByteSpan buffer) const {
  return fork_.Read(PositionOf(entry.blockOffset) + kBlockHeaderBytes + offset, buffer);
}

Error ResourceStore::ReadPart(const ResourceEntry& entry, int32_t offset, ByteSpan buffer) const {
  const int32_t size = TRY(ReadDataSize(entry));
  // With 10 bytes of data, an offset of 6 and a buffer of 8, 4 bytes are read and the last 4 are
  // zeros. An offset past the end gives 0 stored bytes, and the whole buffer is zeros.
  const size_t stored = std::min<size_t>(std::max(size - offset, 0), buffer.size());
  std::ranges::fill(buffer.subspan(stored), 0);
  return ReadData(entry, offset, buffer.first(stored));
}

/// A block that passes the end of the fork has no data that could be kept, and counts as empty.
Error ResourceStore::MeasureBlocks() {
  if (measured_) return Error::kNone;
  for (ResourceEntry& entry : map_.Entries()) {
    const Result<int32_t> size = ReadDataSize(entry);
    if (!size && size.error() != Error::kEndOfFile) return size.error();
    entry.storedSize = size ? *size : 0;
  }
  // Set only after the whole pass, so a read error leaves the next edit to measure again. From
  // here on NoteBlock keeps the sizes current.
  measured_ = true;
  return Error::kNone;
}

/// Whether the entry's block could hold `size` bytes where it is without touching the stored map or another block.
bool ResourceStore::FitsInPlace(const ResourceEntry& entry, int64_t size) const {
  const int64_t blockBytes = kBlockHeaderBytes + size;
  if (entry.blockOffset > FreeOffset()) return false;
  if (Overlap(PositionOf(entry.blockOffset), blockBytes, header_.mapOffset, header_.mapLength)) return false;
  // An entry that shares its block with another never fits in place, so an edit that reserves room
  // gives it a block of its own.
  return std::ranges::none_of(map_.Entries(), [&](const ResourceEntry& other) {
    return &other != &entry &&
           Overlap(entry.blockOffset, blockBytes, other.blockOffset, int64_t{kBlockHeaderBytes} + other.storedSize);
  });
}

Error ResourceStore::Reserve(int64_t end) { return fork_.SetLength(std::max<int64_t>(end, TRY(fork_.Length()))); }

/// Answers where the entry's block can hold `size` bytes, and makes the fork that long.
Result<uint32_t> ResourceStore::ReserveBlock(const ResourceEntry& entry, int64_t size) {
  TRY(MeasureBlocks());
  const int64_t offset = FitsInPlace(entry, size) ? entry.blockOffset : FreeOffset();
  // Only the start of a block has to fit the map's 24 bits; its data may reach further.
  if (offset > kMaxBlockOffset) return Error::kEndOfFile;
  TRY(Reserve(PositionOf(offset) + kBlockHeaderBytes + size));
  return static_cast<uint32_t>(offset);
}

void ResourceStore::NoteBlock(ResourceEntry& entry, uint32_t blockOffset, int32_t size) {
  map_.attributes |= kResourceFileChanged;
  if (blockOffset != entry.blockOffset) map_.attributes |= kResourceFileNeedsCompaction;
  entry.blockOffset = blockOffset;
  entry.storedSize = size;
  // Only ever raised: a block that shrinks or moves away leaves the end where it was.
  end_ = std::max(end_, PositionOf(blockOffset) + kBlockHeaderBytes + size);
}

Result<ResourceEntry*> ResourceStore::Add(FourCc type, int16_t id, std::string_view name, int32_t size) {
  if (IsReadOnly()) return Error::kFailed;
  const int64_t offset = FreeOffset();
  // Checked before anything is changed, with the overhead counted in, so a refused resource leaves
  // both map and fork as they were.
  if (end_ + size + kMaxEntryOverhead >= kForkLengthLimit) return Error::kEndOfFile;
  TRY(MeasureBlocks());

  ResourceEntry* entry = TRY(map_.Add(type, id, name));
  // Until it is dismissed, a failure to lengthen the fork or write the length word takes the new
  // entry out of the map again.
  ScopeExit undo([&] { map_.Remove(*entry); });
  TRY(Reserve(end_ + kBlockHeaderBytes + size));
  TRY(WriteBlockSize(offset, 0));
  undo.Dismiss();

  entry->attributes = kResourceChanged;
  NoteBlock(*entry, static_cast<uint32_t>(offset), 0);
  map_.attributes |= kResourceFileNeedsCompaction;
  // NoteBlock counted only the empty block. With end_ at 286 and a size of 100, it gives 290, and
  // this makes it 390, the length reserved above. Without it, the next block could be placed in
  // the room promised to this one.
  end_ += size;
  return entry;
}

void ResourceStore::Remove(ResourceEntry& entry) {
  map_.Remove(entry);
  map_.attributes |= kResourceFileChanged | kResourceFileNeedsCompaction;
}

Error ResourceStore::Rename(ResourceEntry& entry, int16_t id, std::string_view name) {
  // The name goes first because it is the step that can fail; the id is then still the old one.
  TRY(map_.Rename(entry, name));
  entry.id = id;
  map_.attributes |= kResourceFileChanged;
  return Error::kNone;
}

Error ResourceStore::MarkChanged(ResourceEntry& entry, int32_t size) {
  // The place is only compared, not stored: the entry keeps its offset until data is written. A
  // read-only file skips the reservation but still gets the marks below.
  if (!IsReadOnly() && TRY(ReserveBlock(entry, size)) != entry.blockOffset) {
    map_.attributes |= kResourceFileNeedsCompaction;
  }
  entry.attributes |= kResourceChanged;
  map_.attributes |= kResourceFileChanged;
  return Error::kNone;
}

Error ResourceStore::WriteData(ResourceEntry& entry, ByteView data) {
  const uint32_t offset = TRY(ReserveBlock(entry, data.size()));
  TRY(WriteLoadedBlock(offset, entry.type, data));
  // Noted only after the write succeeded, so a failed move leaves the entry with its old block.
  NoteBlock(entry, offset, static_cast<int32_t>(data.size()));
  return Error::kNone;
}

Error ResourceStore::WritePart(ResourceEntry& entry, int32_t offset, ByteView bytes) {
  if (IsReadOnly()) return Error::kBadResourceMap;
  TRY(MeasureBlocks());
  const int64_t size = std::max<int64_t>(entry.storedSize, offset + static_cast<int64_t>(bytes.size()));
  // With 10 bytes stored, 6 bytes at offset 8 need 14, so the block is resized first. Even without
  // growth, a block that overlaps another or the stored map moves before it is written to. The
  // write below then uses the offset that SetDataSize may have changed.
  if (size > entry.storedSize || !FitsInPlace(entry, size)) TRY(SetDataSize(entry, size));
  return fork_.Write(PositionOf(entry.blockOffset) + kBlockHeaderBytes + offset, bytes);
}

Error ResourceStore::SetDataSize(ResourceEntry& entry, int64_t size) {
  if (IsReadOnly()) return Error::kBadResourceMap;
  if (size < 0 || size > kMaxDataSize) return Error::kCannotSizeResource;

  const uint32_t offset = TRY(ReserveBlock(entry, size));
  // A copy, so that the entry still describes the old block if a later step fails. Growing from 10
  // to 14 keeps 10 bytes and adds 4 zeros; shrinking from 10 to 6 keeps 6 and adds none.
  ResourceEntry kept = entry;
  kept.storedSize = static_cast<int32_t>(std::min<int64_t>(entry.storedSize, size));
  if (offset != entry.blockOffset) TRY(CopyBlock(kept, offset));
  TRY(WriteZeros(PositionOf(offset) + kBlockHeaderBytes + kept.storedSize, size - kept.storedSize));
  TRY(WriteBlockSize(offset, static_cast<int32_t>(size)));

  NoteBlock(entry, offset, static_cast<int32_t>(size));
  map_.attributes |= kResourceFileNeedsCompaction;
  return Error::kNone;
}

Error ResourceStore::WriteBlockSize(int64_t blockOffset, int32_t size) const {
  uint8_t word[kBlockHeaderBytes];
  StoreBig<int32_t>(word, size);
  return fork_.Write(PositionOf(blockOffset), word);
}

Error ResourceStore::WriteBlock(int64_t blockOffset, ByteView data) const {
  // The data goes before its length word, so a failed data write does not leave a word that counts
  // bytes never written.
  TRY(fork_.Write(PositionOf(blockOffset) + kBlockHeaderBytes, data));
  return WriteBlockSize(blockOffset, static_cast<int32_t>(data.size()));
}

Error ResourceStore::WriteLoadedBlock(int64_t blockOffset, FourCc type, ByteView loaded) const {
  const BuiltInConverter* converter = FindBuiltInConverter(type);
  if (!converter) return WriteBlock(blockOffset, loaded);

  // The handle stays in host form for those who hold it.
  Buffer<uint8_t> stored;
  if (!stored.Assign(loaded)) return Error::kOutOfMemory;
  converter->convert(stored, FieldSwapper::kToFile);
  return WriteBlock(blockOffset, stored);
}

/// The new place must be clear of the old one.
Error ResourceStore::CopyBlock(const ResourceEntry& entry, int64_t toOffset) const {
  Buffer<uint8_t> piece;
  // 150000 bytes go as pieces of 65536, 65536 and 18928. An empty block skips the loop and gets
  // only its length word.
  for (int32_t done = 0; done < entry.storedSize; done += static_cast<int32_t>(piece.size())) {
    if (!piece.Resize(std::min<size_t>(entry.storedSize - done, kCopyPieceBytes))) return Error::kOutOfMemory;
    TRY(ReadData(entry, done, piece));
    TRY(fork_.Write(PositionOf(toOffset) + kBlockHeaderBytes + done, piece));
  }
  return WriteBlockSize(toOffset, entry.storedSize);
}

Error ResourceStore::WriteZeros(int64_t position, int64_t count) const {
  Buffer<uint8_t> zeros;
  for (int64_t done = 0; done < count; done += zeros.size()) {
    if (!zeros.Resize(std::min<int64_t>(count - done, kCopyPieceBytes))) return Error::kOutOfMemory;
    TRY(fork_.Write(position + done, zeros));
  }
  return Error::kNone;
}

}  // namespace hvml::resources
