#include "storage/resources/chain.h"

#include <vector>

#include "core/low_memory/low_memory.h"
#include "hvml/memory.h"
#include "storage/files/file_layer.h"
#include "storage/resources/loading.h"
#include "support/scope.h"

namespace hvml::resources {
namespace {

std::vector<std::unique_ptr<ResourceFile>> gChain;

template <auto kTransfer, typename Bytes>
Error TransferAt(intptr_t refNum, int32_t position, Bytes bytes) {
  FileParamBlock block = {.refNum = static_cast<FileRefNum>(refNum)};
  block.io = {.buffer = const_cast<uint8_t*>(bytes.data()),
              .requestedCount = static_cast<int32_t>(bytes.size()),
              .mode = kPositionFromStart,
              .offset = position};
  return kTransfer(&block);
}

Result<int32_t> LengthOf(intptr_t refNum) {
  int32_t length;
  TRY(ForkLengthByRefNum(static_cast<FileRefNum>(refNum), &length));
  return length;
}

Error SetLengthOf(intptr_t refNum, int32_t length) {
  return SetForkLengthByRefNum(static_cast<FileRefNum>(refNum), length);
}

constexpr Fork::Routines kOpenForkRoutines = {TransferAt<ReadForkByBlock, ByteSpan>,
                                              TransferAt<WriteForkByBlock, ByteView>, LengthOf, SetLengthOf};

Result<FileRefNum> OpenResourceFork(const PString& name, FilePermission permission) {
  const FileSpec spec = FileSpec::FromPath(name.View());
  FileRefNum refNum;
  TRY(OpenResourceForkBySpec(&spec, permission, &refNum));
  return refNum;
}

/// Where the file is in the chain; past its end if it is not open.
size_t IndexOf(FileRefNum refNum) {
  if (refNum == kSystemResourceFile) refNum = gLowMemory.systemResourceFile;
  return std::ranges::find(gChain, refNum, &ResourceFile::refNum) - gChain.begin();
}

std::unique_ptr<ResourceFile> TakeOutOfChain(FileRefNum refNum) {
  const auto place = gChain.begin() + IndexOf(refNum);
  std::unique_ptr<ResourceFile> file = std::move(*place);
  const auto below = gChain.erase(place);

  if (gLowMemory.systemResourceFile == refNum) gLowMemory.systemResourceFile = kSystemResourceFile;
  if (gLowMemory.currentResourceFile == refNum) {
    gLowMemory.currentResourceFile = below == gChain.end() ? kSystemResourceFile : (*below)->refNum;
  }
  return file;
}

}  // namespace

ResourceFiles AllResourceFiles() { return gChain; }

ResourceFiles FilesToList(Depth depth) { return depth == Depth::kChain ? gChain : FilesToSearch(depth); }

ResourceFiles FilesToSearch(Depth depth) {
  const ResourceFiles fromCurrent = AllResourceFiles().subspan(IndexOf(gLowMemory.currentResourceFile));
  const ResourceFiles files = fromCurrent.empty() ? gChain : fromCurrent;
  return depth == Depth::kChain || files.empty() ? files : files.first(1);
}

Result<ResourceFile*> FindResourceFile(FileRefNum refNum) {
  const size_t index = IndexOf(refNum);
  if (index == gChain.size()) return Error::kResourceFileNotFound;
  return gChain[index].get();
}

Result<Resource> FindResourceOfHandle(Handle handle) {
  for (const auto& file : gChain) {
    if (ResourceEntry* entry = file->store.Map().FindHolding(handle)) return Resource{file.get(), entry};
  }
  return Error::kResourceNotFound;
}

Error CreateResourceFile(const PString& name) {
  Result<FileRefNum> refNum = OpenResourceFork(name, kPermissionReadWrite);
  if (refNum.error() == Error::kFileNotFound) {
    TRY(files::CreateFileWithResourceFork(name.View()));
    refNum = OpenResourceFork(name, kPermissionReadWrite);
  }
  const Error error = ResourceStore::Create(Fork(kOpenForkRoutines, TRY(refNum)));
  const Error closeError = CloseForkByRefNum(*refNum);
  return Failed(error) ? error : closeError;
}

Result<FileRefNum> OpenResourceFile(const PString& name, FilePermission permission) {
  const FileRefNum refNum = TRY(OpenResourceFork(name, permission));
  ScopeExit closeFork([&] { CloseForkByRefNum(refNum); });
  ResourceStore store = TRY(ResourceStore::Open(Fork(kOpenForkRoutines, refNum)));
  closeFork.Dismiss();

  gChain.insert(gChain.begin(), std::make_unique<ResourceFile>(ResourceFile{refNum, std::move(store)}));
  gLowMemory.currentResourceFile = refNum;
  PreloadResources(*gChain.front());
  return refNum;
}

Error WriteBackResourceFile(ResourceFile& file) {
  const Error error = file.store.WriteBack(LoadedData);
  for (const ResourceEntry& entry : file.store.Map().Entries()) KeepWhileChanged(entry);
  return error;
}

Error CloseResourceFile(ResourceFile& file) {
  const std::unique_ptr<ResourceFile> owner = TakeOutOfChain(file.refNum);
  ResourceMap& map = file.store.Map();
  const Error writeError = map.attributes & kResourceFileChanged ? WriteBackResourceFile(file) : Error::kNone;
  for (const ResourceEntry& entry : map.Entries()) {
    if (entry.handle) ReleaseHandle(entry.handle);
  }
  const Error closeError = CloseForkByRefNum(file.refNum);
  return Failed(writeError) ? writeError : closeError;
}

}  // namespace hvml::resources
