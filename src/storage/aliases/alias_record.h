// The stored form of an alias: 150 fixed bytes, then tagged items, then whatever its owner has appended.
#pragma once

#include "storage/aliases/platform_path.h"
#include "support/byte_writer.h"

namespace hvml::aliases {

/// The views point into the stored record, or at whatever the maker of a new one chooses.
struct FileAliasRecord {
  FourCc userType = 0;
  bool isFolder = false;
  std::optional<Levels> levels;
  /// In the platform's form. A record that is to be written must have one, of 255 characters at most.
  std::optional<std::string_view> targetPath;
  ByteView appended;
};

/// kBadParameter for a record that is too short, too old, or has a name that does not fit its field.
Result<FileAliasRecord> ReadAliasRecord(ByteView stored);

/// The target's path alone, asking nothing of the fixed part but that it is there.
Result<std::optional<std::string_view>> ReadAliasTargetPath(ByteView stored);

void WriteAliasRecord(ByteWriter& writer, const FileAliasRecord& record);

}  // namespace hvml::aliases
