/*
 * Turns an alias record into its stored bytes and back. The writer lays out the fixed fields and
 * the tagged items, then patches in their size, by which the reader finds where the owner's bytes
 * begin. The full path comes from the items, not from the short names in the fixed part. What is
 * read consists of views, so the stored bytes must outlive the record.
 */
#include "storage/aliases/alias_record.h"

#include "support/byte_reader.h"

namespace hvml::aliases {
namespace {

// The sum of the fields before the items: 10 bytes up to the kind, 28 for the volume's name, 12 of
// details, 64 for the target's name, 16 of details, 4 for the levels and 16 reserved.
constexpr size_t kFixedBytes = 150;
constexpr size_t kMinRecordBytes = 156;
constexpr int16_t kVersion = 2;
constexpr uint16_t kFileKind = 0;
constexpr uint16_t kFolderKind = 1;
constexpr size_t kMaxVolumeName = 27;
constexpr size_t kMaxTargetName = 63;
constexpr uint16_t kUnknown = 0xFFFF;

// Fields that describe things which host files do not have.
constexpr size_t kVolumeDetailBytes = 6;
constexpr size_t kParentIdBytes = 4;
constexpr size_t kTargetDetailBytes = 16;
constexpr size_t kReservedBytes = 16;
/// Room behind the items for an id of each component of the path.
constexpr size_t kComponentIdBytes = 4;

enum ItemTag : int16_t { kEndItem = -1, kParentNameItem = 0, kPathItem = 2 };

/// Answers the length byte of a name in a field with room for `capacity` characters.
size_t SkipName(ByteReader& reader, size_t capacity) {
  // The length is answered unchecked, so the caller must compare it with the capacity.
  const size_t length = reader.U8();
  reader.Skip(capacity);
  return length;
}

void WriteName(ByteWriter& writer, std::string_view name, size_t capacity) {
  // Longer names are cut, so that the fields behind this one keep their offsets.
  name = name.substr(0, capacity);
  writer.PString(name);
  writer.Zeros(capacity - name.size());
}

void WriteItem(ByteWriter& writer, ItemTag tag, std::string_view data) {
  writer.I16(tag);
  writer.U16(static_cast<uint16_t>(data.size()));
  writer.Bytes(AsBytes(data));
  // Five bytes of data are stored with a length of 5 and one zero behind them, which the reader
  // skips by the same rule.
  writer.Zeros(data.size() % 2);
}

// Without a separator rfind gives npos, and npos + 1 is 0, so the whole path is answered.
std::string_view LastComponent(std::string_view path) { return path.substr(path.rfind(kPlatformSeparator) + 1); }

void WriteItems(ByteWriter& writer, std::string_view path) {
  WriteItem(writer, kParentNameItem, LastComponent(path.substr(0, path.rfind(kPlatformSeparator))));
  WriteItem(writer, kPathItem, path);
  WriteItem(writer, kEndItem, "");
  // These bytes lie behind the end item, where the reader has stopped, but they count in the
  // record's size.
  writer.Zeros((std::ranges::count(path, kPlatformSeparator) + 1) * kComponentIdBytes);
}

}  // namespace

Result<std::optional<std::string_view>> ReadAliasTargetPath(ByteView stored) {
  if (stored.size() < kFixedBytes) return Error::kBadParameter;
  for (ByteReader items(stored.subspan(kFixedBytes));;) {
    const int16_t tag = items.I16();
    const ByteView data = items.Bytes(items.U16());
    // An item cut short by the end of the bytes counts as having no path, not as an error.
    if (!items.Ok() || tag == kEndItem) return std::optional<std::string_view>();
    if (tag == kPathItem) return std::optional(AsText(data));
    items.Skip(data.size() % 2);
  }
}

Result<FileAliasRecord> ReadAliasRecord(ByteView stored) {
  ByteReader reader(stored);
  FileAliasRecord record = {.userType = reader.FourCc()};
  // The stored size may exceed what is there; taking the smaller keeps the subspan below within
  // the bytes.
  const size_t size = std::min<size_t>(reader.U16(), stored.size());
  const int16_t version = reader.I16();
  const uint16_t kind = reader.U16();
  const size_t volumeNameLength = SkipName(reader, kMaxVolumeName);
  reader.Skip(kVolumeDetailBytes + sizeof kUnknown + kParentIdBytes);
  const size_t targetNameLength = SkipName(reader, kMaxTargetName);
  reader.Skip(kTargetDetailBytes);
  const Levels levels = {reader.U16(), reader.U16()};

  // The target's name may be empty, as the writer leaves it for a path that ends in a separator.
  const bool namesFit =
      volumeNameLength > 0 && volumeNameLength <= kMaxVolumeName && targetNameLength <= kMaxTargetName;
  if (size < kMinRecordBytes || version < kVersion || kind > kFolderKind || !namesFit) return Error::kBadParameter;

  record.isFolder = kind == kFolderKind;
  if (levels.up != kUnknown && levels.down != kUnknown) record.levels = levels;
  record.targetPath = TRY(ReadAliasTargetPath(stored));
  record.appended = stored.subspan(size);
  return record;
}

void WriteAliasRecord(ByteWriter& writer, const FileAliasRecord& record) {
  const std::string_view path = *record.targetPath;
  const Levels levels = record.levels.value_or(Levels{kUnknown, kUnknown});
  const size_t start = writer.Size();

  writer.FourCc(record.userType);
  const size_t sizeField = writer.Size();
  writer.U16(0);
  writer.I16(kVersion);
  writer.U16(record.isFolder ? kFolderKind : kFileKind);
  WriteName(writer, path.substr(0, path.find(kPlatformSeparator)), kMaxVolumeName);
  writer.Zeros(kVolumeDetailBytes);
  writer.U16(kUnknown);  // The kind of drive.
  writer.Zeros(kParentIdBytes);
  WriteName(writer, LastComponent(path), kMaxTargetName);
  writer.Zeros(kTargetDetailBytes);
  writer.U16(levels.up);
  writer.U16(levels.down);
  writer.Zeros(kReservedBytes);
  WriteItems(writer, path);

  // Measured before the appended bytes go in, and from `start`, since the writer may already hold
  // something.
  writer.Patch<uint16_t>(sizeField, static_cast<uint16_t>(writer.Size() - start));
  writer.Bytes(record.appended);
}

}  // namespace hvml::aliases
