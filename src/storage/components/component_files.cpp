#include "storage/components/component_files.h"

#include <string>

#include "core/module.h"
#include "hvml/memory.h"
#include "hvml/resources.h"
#include "storage/components/registry.h"
#include "storage/resources/scopes.h"
#include "support/text.h"

namespace hvml::registry {
namespace {

constexpr char kComponentFilePattern[] = "*.HVX";

/// A path alone tells files apart: a specification's volume and directory play no part in finding one.
ComponentFile* FindComponentFile(std::string_view path) {
  Guard guard(gRegistryGuard);
  for (ComponentFile& file : gRegistry.files) {
    if (EqualIgnoringCase(file.spec.name.View(), path)) return &file;
  }
  return nullptr;
}

std::string FolderOfModule(HMODULE module) {
  char buffer[MAX_PATH];
  const std::string_view path(buffer, GetModuleFileNameA(module, buffer, sizeof buffer));
  const size_t separator = path.rfind(path.find('\\') == path.npos ? '/' : '\\');
  return std::string(separator == path.npos ? "" : path.substr(0, separator + 1));
}

/// The one spelling of a folder's path, with its final separator.
std::string CanonicalFolder(std::string folder) {
  char buffer[MAX_PATH];
  const auto adopt = [&](DWORD length) {
    if (length > 0 && length < sizeof buffer) folder.assign(buffer, length);
  };
  adopt(GetFullPathNameA(folder.c_str(), sizeof buffer, buffer, nullptr));
  adopt(GetShortPathNameA(folder.c_str(), buffer, sizeof buffer));
  for (char& character : folder) character = UpperCase(character);
  if (!folder.ends_with('\\') && !folder.ends_with('/')) folder += '\\';
  return folder;
}

void RegisterComponentFile(const std::string& path) {
  const PString name = PString::From(path);
  if (name.View() != path || FindComponentFile(path)) return;

  const CurrentResourceFileScope keepCurrentFile;
  // Registering may load the file's code, which Windows refuses while the file is open for writing.
  const FileRefNum file = OpenResourceFileByNameAndPermission(&name, 0, kPermissionRead);
  if (file == kNoResourceFile) return;
  RegisterResourceFileComponents(file, kRegisterGlobally);
  CloseResourceFileByRefNum(file);
}

void ScanFolder(const std::string& folder) {
  const UINT errorMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA((folder + kComponentFilePattern).c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      RegisterComponentFile(folder + found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
  }
  SetErrorMode(errorMode);
}

}  // namespace

ComponentFile* AddComponentFile(FileRefNum resourceFile) {
  PString path = {};
  FileParamBlock block = {.name = &path, .refNum = resourceFile};
  if (Failed(OpenForkInfoByBlock(&block))) return nullptr;

  Guard guard(gRegistryGuard);
  ComponentFile* file = FindComponentFile(path.View());
  if (!file) {
    FileSpec spec = {};
    if (Failed(MakeFileSpecChecked(block.fork.volume, block.fork.directory, &path, &spec))) return nullptr;
    file = &gRegistry.files.emplace_back(ComponentFile{spec});
  }
  ++file->uses;
  return file;
}

ComponentFile* KnownComponentFile(FileRefNum resourceFile) {
  PString path = {};
  FileParamBlock block = {.name = &path, .refNum = resourceFile};
  return Failed(OpenForkInfoByBlock(&block)) ? nullptr : FindComponentFile(path.View());
}

void ReleaseComponentFile(ComponentFile& file) {
  Guard guard(gRegistryGuard);
  if (--file.uses > 0) return;
  for (const auto& [key, copy] : file.publicResources) ReleaseHandle(copy);
  gRegistry.files.remove_if([&](const ComponentFile& other) { return &other == &file; });
}

void RegisterComponentFilesNearProgram() {
  const std::string programFolder = FolderOfModule(nullptr);
  const std::string libraryFolder = FolderOfModule(core::GetModuleInstance());
  ScanFolder(CanonicalFolder(programFolder));
  if (libraryFolder != programFolder) ScanFolder(CanonicalFolder(libraryFolder));
}

}  // namespace hvml::registry
