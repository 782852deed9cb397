/*
 * Works out host paths with Win32 calls and returns them as strings, which are empty when the
 * system gives none. FindSpecialFolder picks a folder by its kind, hands out its path and reports
 * whether it is there.
 */
#include "core/host/paths.h"

#include "core/module.h"

namespace hvml::host {
namespace {

std::string TemporaryFolder() {
  char path[kFolderPathCapacity];
  const DWORD length = GetTempPathA(sizeof path, path);
  // When the buffer is too small, GetTempPathA returns the size it needs and not a length, so such
  // a result becomes the empty string.
  return {path, length < sizeof path ? length : 0};
}

std::string PathOfFolder(FourCc kind) {
  switch (kind) {
    case kPreferencesFolder: return std::string(FolderPartOfPath(OwnModuleFileName()));
    case kTemporaryFolder: return TemporaryFolder();
    default: return {};
  }
}

bool IsFolder(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

std::string ModuleFileName(HMODULE module) {
  char path[MAX_PATH];
  return {path, GetModuleFileNameA(module, path, sizeof path)};
}

std::string OwnModuleFileName() { return ModuleFileName(core::GetModuleInstance()); }

Error FindSpecialFolder(int16_t, FourCc kind, bool create, int16_t* volume, int32_t* directory, char* path) {
  const std::string folder = PathOfFolder(kind);
  if (volume) *volume = 0;
  if (directory) *directory = 0;
  if (path) std::copy_n(folder.c_str(), folder.size() + 1, path);
  // Creation is tried only after the check has failed. The outputs are already filled by then,
  // even when the answer is kFileNotFound.
  const bool exists = IsFolder(folder) || (create && CreateDirectoryA(folder.c_str(), nullptr));
  return exists ? Error::kNone : Error::kFileNotFound;
}

}  // namespace hvml::host
