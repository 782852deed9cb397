// Where things are on the host.
#pragma once

#include <windows.h>

#include <string>

#include "hvml/folders.h"

namespace hvml::host {

/// The path of a module's file; for null, of the host program's.
std::string ModuleFileName(HMODULE module);
std::string OwnModuleFileName();

/// A path cut after its last backslash or colon.
constexpr std::string_view FolderPartOfPath(std::string_view path) {
  return path.substr(0, path.find_last_of("\\:") + 1);
}
constexpr std::string_view FileNamePartOfPath(std::string_view path) {
  return path.substr(FolderPartOfPath(path).size());
}

Error FindSpecialFolder(int16_t, FourCc kind, bool create, int16_t* volume, int32_t* directory, char* path);

}  // namespace hvml::host
