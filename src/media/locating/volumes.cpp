#include "media/locating/volumes.h"

#include <windows.h>

#include "core/handles.h"
#include "hvml/files.h"
#include "hvml/memory.h"
#include "media/layer/globals.h"
#include "media/locating/lost_file_records.h"

namespace hvml::media {
namespace {

/// "C:", the start of a whole path.
constexpr DWORD kDriveNameLength = 2;

}  // namespace

bool IsVolumeFullOrOffline(int16_t volume) {
  // Files are named by whole paths here, and every volume number stands for the drive of the current folder.
  char folder[MAX_PATH] = {};
  const DWORD length = GetCurrentDirectoryA(sizeof folder, folder);
  if (length == 0 || length >= sizeof folder) return true;
  PString drive = PString::From(std::string_view(folder, std::min<DWORD>(length, kDriveNameLength)));
  FileParamBlock block = {.name = &drive, .volume = volume};
  return Failed(VolumeInfoByBlock(&block)) || block.drive.freeBlocks == 0;
}

void ForgetFileReferences(uint16_t key) {
  const Handle table = gMediaLayer.fileReferences;
  if (!table) return;
  MarkHandleUnpurgeable(table);
  const size_t kept = RemoveFileReferenceEntries(BytesOf(table), key);
  ResizeHandle(table, static_cast<int32_t>(kept));
  MarkHandlePurgeable(table);
}

}  // namespace hvml::media
