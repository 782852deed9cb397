/*
 * Decodes preview records from raw bytes and applies two small rules, one on file extensions and
 * one on the age of a preview. The record readers return nothing when the bytes are too short, so
 * a caller can test the result alone. `ReadLoadedNote` copies host-order memory as it stands,
 * while the others take the fields through a `ByteReader`.
 */
#include "compression/previews/records.h"

#include <cstring>

#include "storage/files/file_types.h"
#include "support/byte_reader.h"

namespace hvml::compression {
namespace {

constexpr size_t kLegacyNoteBytes = 54;
constexpr uint16_t kLegacyNoteVersion = 3;
constexpr size_t kLegacyVersionOffset = 4;
constexpr size_t kLegacyPreviewOffset = 48;
constexpr size_t kShortestNamedFile = 4;
constexpr size_t kLongestExtension = 4;
constexpr uint32_t kSecondsOfGrace = 60;

}  // namespace

std::optional<PreviewNote> ReadLoadedNote(ByteView bytes) {
  if (bytes.size() < sizeof(PreviewNote)) return std::nullopt;
  PreviewNote note;
  std::memcpy(&note, bytes.data(), sizeof note);
  return note;
}

std::optional<PreviewNote> ReadStoredNote(ByteView bytes) {
  ByteReader fields(bytes);
  const PreviewNote note = {
      .modificationDate = fields.U32(), .flags = fields.U16(), .type = fields.FourCc(), .id = fields.I16()};
  if (!fields.Ok()) return std::nullopt;
  return note;
}

bool IsLegacyNote(ByteView bytes) {
  ByteReader fields(bytes);
  fields.Seek(kLegacyVersionOffset);
  const uint16_t version = fields.U16();
  return fields.Ok() && version == kLegacyNoteVersion;
}

std::optional<NamedPreview> ReadLegacyNote(ByteView bytes) {
  // The two fields read below end at 48 + 4 + 2 = 54 bytes, so this length covers both.
  if (bytes.size() < kLegacyNoteBytes || !IsLegacyNote(bytes)) return std::nullopt;
  ByteReader fields(bytes);
  fields.Seek(kLegacyPreviewOffset);
  return NamedPreview{.type = fields.FourCc(), .id = fields.I16()};
}

FourCc FileNameExtension(std::string_view name) {
  if (name.size() < kShortestNamedFile) return 0;
  // Names here are whole paths: a point in a folder's name starts no extension.
  if (const size_t folder = name.find_last_of("\\/"); folder != name.npos) name.remove_prefix(folder + 1);
  const size_t point = name.rfind('.');
  if (point == name.npos) return 0;
  std::string_view extension = name.substr(point + 1);
  // Drops what follows a semicolon: `clip.mov;1` gives `mov`.
  extension = extension.substr(0, extension.find(';'));
  if (extension.size() > kLongestExtension) return 0;
  return files::FileTypeOfCharacters(extension);
}

bool PreviewIsOutOfDate(uint32_t previewDate, uint32_t fileModified) {
  // With a preview made at 1000, a file changed at 1060 still matches and one changed at 1061 does
  // not. The 64-bit sum keeps a late date from wrapping round.
  return uint64_t{previewDate} + kSecondsOfGrace < fileModified;
}

}  // namespace hvml::compression
