#include "storage/resources/loading.h"

#include "core/handles.h"
#include "core/low_memory/low_memory.h"
#include "core/memory/memory.h"
#include "storage/resources/flippers.h"

namespace hvml::resources {
namespace {

constexpr uint32_t kCompressedTag = 0xA89F6572;
constexpr size_t kCompressedHeaderBytes = 18;

/// There is no decompressor, and none is ever taken from a file.
bool IsCompressed(Resource resource, ByteView data) {
  if (!resource.Has(kResourceCompressed) || data.size() < kCompressedHeaderBytes) return false;
  return LoadBig<uint32_t>(data.data()) == kCompressedTag || LoadLittle<uint32_t>(data.data()) == kCompressedTag;
}

int8_t StateWhenLoaded(Resource resource) {
  uint8_t state = kHandleResource;
  if (resource.Has(kResourceLocked)) state |= kHandleLocked;
  if (resource.Has(kResourcePurgeable)) state |= kHandlePurgeable;
  return static_cast<int8_t>(state);
}

Error ReadInto(Handle handle, Resource resource) {
  const int32_t size = TRY(resource.Store().ReadDataSize(*resource.entry));
  // Whatever the handle was before, it is neither locked nor purged while its converter runs.
  SetHandleState(handle, kHandleResource);
  // Unlike resizing, this gives a resource of no bytes a block too, by which it is known to be loaded.
  ReplaceHandleBlock(handle, size);
  TRY(GetMemoryError());

  ScopeExit empty([&] { EmptyHandle(handle); });
  TRY(resource.Store().ReadData(*resource.entry, 0, BytesOf(handle)));
  if (IsCompressed(resource, BytesOf(handle))) return Error::kResourceNotFound;
  empty.Dismiss();
  return Error::kNone;
}

}  // namespace

std::optional<ByteView> LoadedData(const ResourceEntry& entry) {
  if (!entry.handle || !entry.handle.Data()) return std::nullopt;
  return BytesOf(entry.handle);
}

void KeepWhileChanged(const ResourceEntry& entry) {
  if (entry.handle) memory::KeepFromPurge(entry.handle, entry.attributes & kResourceChanged);
}

Result<Handle> HandleOfResource(Resource resource) {
  if (gLowMemory.resourceLoadFlag) return LoadResourceEntry(resource);
  Handle& handle = resource.entry->handle;
  if (!handle) handle = AllocateEmptyHandle();
  if (!handle) return Error::kOutOfMemory;
  return handle;
}

Result<Handle> LoadResourceEntry(Resource resource) {
  ResourceEntry& entry = *resource.entry;
  if (entry.handle && entry.handle.Data()) return entry.handle;

  OwnedHandle made(entry.handle ? nullptr : AllocateEmptyHandle());
  const Handle handle = entry.handle ? entry.handle : made.Get();
  if (!handle) return Error::kOutOfMemory;
  TRY(ReadInto(handle, resource));
  if (made) entry.handle = made.Take();

  // A host's converter may call the resource manager, and so move the entry.
  const int8_t state = StateWhenLoaded(resource);
  const bool changed = resource.Has(kResourceChanged);
  FlipResource(entry.type, handle);
  SetHandleState(handle, state);
  memory::KeepFromPurge(handle, changed);
  return handle;
}

void PreloadResources(ResourceFile& file) {
  if (!gLowMemory.resourceLoadFlag) return;
  for (size_t i = 0; i < file.store.Map().Entries().size(); ++i) {
    const Resource resource = {&file, &file.store.Map().Entries()[i]};
    if (resource.Has(kResourcePreload)) static_cast<void>(LoadResourceEntry(resource));
  }
}

}  // namespace hvml::resources
