// The calls on whole resource files.
#include <vector>

#include "core/low_memory/low_memory.h"
#include "storage/files/file_layer.h"
#include "storage/resources/calls.h"

namespace hvml::resources {
namespace {

/// Some hosts know the system file by this number. Closing it does nothing.
constexpr FileRefNum kReservedRefNum = 2;

/// What a call answers in order to leave the resource error as it is.
Error Ignored() { return gLowMemory.resourceError; }

Error CloseIfClosable(ResourceFile& file) {
  if (file.store.Map().attributes & kResourceFileNotClosable) return Error::kNone;
  // Asked before the file leaves the chain, so that a refused close leaves the file as it was.
  TRY(files::AskCloseGuard(file.refNum));
  return CloseResourceFile(file);
}

/// Answers the first failure.
Error CloseAllClosable() {
  std::vector<ResourceFile*> files;
  for (const auto& file : AllResourceFiles()) files.push_back(file.get());

  Error outcome = Error::kNone;
  for (ResourceFile* file : files) {
    const Error error = CloseIfClosable(*file);
    if (!Failed(outcome)) outcome = error;
  }
  return outcome;
}

}  // namespace

Error CreateResourceFileByName(const PString* name) { return name ? CreateResourceFile(*name) : Error::kBadParameter; }

Error CreateResourceFileInDirectory(int16_t, int32_t, const PString* name) { return CreateResourceFileByName(name); }

Error CreateResourceFileBySpec(const FileSpec* spec, FourCc, FourCc, int16_t) {
  return CreateResourceFileByName(spec ? &spec->name : nullptr);
}

Result<FileRefNum> OpenResourceFileByNameAndPermission(const PString* name, int16_t, FilePermission permission) {
  if (!name) return Error::kBadParameter;
  return OpenResourceFile(*name, permission);
}

Result<FileRefNum> OpenResourceFileByName(const PString* name) {
  return OpenResourceFileByNameAndPermission(name, 0, kPermissionAny);
}

Result<FileRefNum> OpenResourceFileInDirectory(int16_t volume, int32_t, const PString* name,
                                               FilePermission permission) {
  return OpenResourceFileByNameAndPermission(name, volume, permission);
}

Result<FileRefNum> OpenResourceFileBySpec(const FileSpec* spec, FilePermission permission) {
  return OpenResourceFileByNameAndPermission(spec ? &spec->name : nullptr, 0, permission);
}

Error CloseResourceFileByRefNum(FileRefNum refNum) {
  if (refNum == kNoResourceFile || refNum == kReservedRefNum) return Ignored();
  if (refNum == kSystemResourceFile) return CloseAllClosable();
  return CloseIfClosable(*TRY(FindResourceFile(refNum)));
}

Error WriteBackResourceFileByRefNum(FileRefNum refNum) { return WriteBackResourceFile(*TRY(FindResourceFile(refNum))); }

Error MakeResourceFileCurrent(FileRefNum refNum) {
  if (refNum == kNoResourceFile) return Ignored();
  gLowMemory.currentResourceFile = TRY(FindResourceFile(refNum))->refNum;
  return Error::kNone;
}

Result<uint8_t> ResourceFileAttributes(FileRefNum refNum) {
  return TRY(FindResourceFile(refNum))->store.Map().attributes;
}

Error SetResourceFileAttributes(FileRefNum refNum, uint8_t attributes) {
  if (const Result<ResourceFile*> file = FindResourceFile(refNum)) (*file)->store.Map().attributes = attributes;
  return Error::kNone;
}

}  // namespace hvml::resources
