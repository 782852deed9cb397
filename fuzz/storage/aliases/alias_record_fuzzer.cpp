// Whatever path a record holds is followed, converted and written into a new record, which must read back the same.
#include "storage/aliases/alias_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace hvml;
  using namespace hvml::aliases;

  const auto path = ReadAliasTargetPath({data, size});
  if (!path || !*path) return 0;
  const Result<std::string> hostPath = PlatformPathToHostPath(**path);
  if (!hostPath) return 0;
  if (hostPath->size() > 255 || !HostPathToPlatformPath(*hostPath)) __builtin_trap();

  const Result<FileAliasRecord> record = ReadAliasRecord({data, size});
  if (!record) return 0;
  if (record->levels) FollowLevels("C:a:b:from.mov", **path, *record->levels);

  ByteWriter writer;
  WriteAliasRecord(writer, *record);
  if (*ReadAliasTargetPath(writer.Written()) != *path) __builtin_trap();
  return 0;
}
