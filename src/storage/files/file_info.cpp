// The calls that describe a file, an open fork or a drive.
#include "storage/files/calls.h"
#include "storage/files/file_types.h"
#include "support/checked.h"
#include "support/text.h"

namespace hvml::files {
namespace {

constexpr uint64_t kFileTimeTicksPerSecond = 10'000'000;
constexpr uint64_t kSecondsFrom1601To1904 = 9'561'628'800;

/// From here on the count of free clusters no longer goes into its 16-bit field.
constexpr DWORD kManyClusters = 65'025;

uint32_t LocalDateOf(const FILETIME& time) {
  FILETIME local;
  if (time.dwHighDateTime == 0 || !FileTimeToLocalFileTime(&time, &local)) return 0;
  const uint64_t ticks = uint64_t{local.dwHighDateTime} << 32 | local.dwLowDateTime;
  return static_cast<uint32_t>(ticks / kFileTimeTicksPerSecond - kSecondsFrom1601To1904);
}

void NoteOpenFork(FileParamBlock& block, const std::string& path, ForkKind kind, FileAttributes attribute) {
  const OpenFile file = FindOpenFileByPath(path, kind);
  if (!file) return;
  block.info.attributes |= kFileIsOpen | attribute;
  if (block.refNum == 0) block.refNum = file->refNum;
}

int32_t LengthInLayout(const ForkPlace& place, int32_t hostSize, ForkKind kind) {
  const Result<ForkExtent> extent = LocateForkInLayout(place, hostSize, kind);
  return extent ? extent->length : 0;
}

int32_t DataForkLength(const std::optional<ForkPlace>& resourceFork, int32_t fileSize) {
  const bool sharesFile = resourceFork && IsInsideOwnFile(resourceFork->layout);
  return sharesFile ? LengthInLayout(*resourceFork, fileSize, ForkKind::kData) : fileSize;
}

int32_t ResourceForkLength(const std::optional<ForkPlace>& fork) {
  if (!fork) return 0;
  const Result<HostFileStatus> status = StatusOfHostFile(fork->path);
  if (!status) return 0;
  return IsSeparateForkLayout(fork->layout) ? status->size : LengthInLayout(*fork, status->size, ForkKind::kResource);
}

}  // namespace

Error DescribeFile(FileParamBlock& block) {
  FileInfoFields& info = block.info;
  if (!block.name || info.index > 0) return Error::kBadParameter;
  const std::string path = PathOf(*block.name);

  info.attributes = 0;
  block.refNum = 0;
  NoteOpenFork(block, path, ForkKind::kData, kFileDataForkOpen);
  NoteOpenFork(block, path, ForkKind::kResource, kFileResourceForkOpen);

  const std::optional<ForkPlace> resourceFork = FindResourceForkPath(path);
  const Result<HostFileStatus> found = StatusOfHostFile(path);
  if (!found && !resourceFork) return Error::kFileNotFound;
  const HostFileStatus status = found ? *found : HostFileStatus{};

  if (status.isFolder) info.attributes |= kFileIsFolder;
  info.typeInfo = {.type = FileTypeOfPath(path), .creator = kHostFileCreator};
  info.fileNumber = info.dataStartBlock = info.resourceStartBlock = 0;
  info.dataLength = info.dataAllocatedLength = status.isFolder ? 0 : DataForkLength(resourceFork, status.size);
  info.resourceLength = info.resourceAllocatedLength = status.isFolder ? 0 : ResourceForkLength(resourceFork);
  info.creationDate = LocalDateOf(status.created);
  info.modificationDate = LocalDateOf(status.modified);
  return Error::kNone;
}

Error FileInfoByBlock(FileParamBlock* block) {
  TRY(ByBlock<DescribeFile>(block));
  if (block->completion) block->completion(block);
  return Error::kNone;
}

Error FileInfoByBlockNoCompletion(FileParamBlock* block) {
  if (block) block->completion = nullptr;
  return FileInfoByBlock(block);
}

Error FileInfoBySpec(const FileSpec* spec, FileTypeInfo* info) {
  if (!spec || !info) return Error::kBadParameter;
  FileParamBlock block = {.name = const_cast<PString*>(&spec->name)};
  TRY(DescribeFile(block));
  *info = block.info.typeInfo;
  return Error::kNone;
}

Error DescribeOpenFork(FileParamBlock& block) {
  OpenForkFields& fork = block.fork;
  if (fork.index != 0 || block.refNum == 0 || !block.name) return Error::kBadParameter;
  const OpenFile file = TRY(FindOpenFileByRefNum(block.refNum));

  fork.flags = 0;
  if (file->openedForWriting) fork.flags |= kForkIsWritable;
  if (file->kind == ForkKind::kResource) fork.flags |= kForkIsResourceFork;
  fork.length = file->length;
  fork.hostFileSize = file->hostFileSize;
  fork.mark = file->mark;
  fork.fileNumber = fork.startBlock = 0;
  fork.clumpSize = fork.directory = fork.volume = 0;

  if (file->filePath.size() > sizeof block.name->text) return Error::kPathTooLong;
  block.name->Assign(file->filePath);
  return Error::kNone;
}

Error DescribeVolume(FileParamBlock& block) {
  if (!block.name) return Error::kInputOutput;
  const std::string_view name = block.name->View();
  if (name.size() < 2 || name[1] != ':') return Error::kBadParameter;

  const char root[] = {UpperCase(name[0]), ':', '\\', '\0'};
  DWORD sectorsPerCluster, bytesPerSector, freeClusters, allClusters;
  if (!GetDiskFreeSpaceA(root, &sectorsPerCluster, &bytesPerSector, &freeClusters, &allClusters)) {
    return Error::kBadParameter;
  }
  const bool many = freeClusters >= kManyClusters;
  block.drive.blockSize = Saturate<uint32_t>(uint64_t{sectorsPerCluster} * (many ? freeClusters : bytesPerSector));
  block.drive.freeBlocks = static_cast<uint16_t>(many ? bytesPerSector : freeClusters);
  return Error::kNone;
}

Error FileTypeFromExtensionChars(const PString* name, Word, FourCc* type) {
  if (!name || !type) return Error::kBadParameter;
  const std::string_view text = FileNameOfPath(name->View());
  const size_t dot = text.rfind('.');
  if (dot == text.npos || dot == 0 || dot + 1 == text.size()) return Error::kFailed;
  *type = FileTypeOfCharacters(text.substr(dot + 1));
  return Error::kNone;
}

}  // namespace hvml::files
