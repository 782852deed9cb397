// The calls on one resource, which is known by its handle.
#include "core/handles.h"
#include "core/low_memory/low_memory.h"
#include "core/memory/memory.h"
#include "storage/resources/calls.h"
#include "storage/resources/loading.h"

namespace hvml::resources {
namespace {

std::string_view NameOrNone(const PString* name) { return name ? name->View() : ""; }

bool IsInCurrentFile(Resource resource) { return resource.file->refNum == gLowMemory.currentResourceFile; }

Error CheckPart(int32_t offset, const void* buffer, int32_t count) {
  return offset < 0 || count < 0 || (count > 0 && !buffer) ? Error::kBadParameter : Error::kNone;
}

}  // namespace

Error LoadResourceDataForHandle(Handle handle) { return LoadResourceEntry(TRY(FindResourceOfHandle(handle))).error(); }

Error FreeResourceHandle(Handle handle) {
  const Resource resource = TRY(FindResourceOfHandle(handle));
  if (!resource.Has(kResourceChanged)) ReleaseHandle(std::exchange(resource.entry->handle, nullptr));
  return Error::kNone;
}

Error DetachResourceHandle(Handle handle) {
  const Resource resource = TRY(FindResourceOfHandle(handle));
  if (resource.Has(kResourceChanged)) return Error::kResourceAttributeForbids;
  ClearHandleResource(std::exchange(resource.entry->handle, nullptr));
  return Error::kNone;
}

Result<FileRefNum> OwningResourceFileOfHandle(Handle handle) {
  const FileRefNum refNum = TRY(FindResourceOfHandle(handle)).file->refNum;
  return refNum == gLowMemory.systemResourceFile ? kSystemResourceFile : refNum;
}

Error ResourceIdTypeNameOfHandle(Handle handle, int16_t* id, FourCc* type, PString* name) {
  const Resource resource = TRY(FindResourceOfHandle(handle));
  if (id) *id = resource.entry->id;
  if (type) *type = resource.entry->type;
  if (name) name->Assign(resource.Store().Map().NameOf(*resource.entry));
  return Error::kNone;
}

Result<uint8_t> ResourceAttributesOfHandle(Handle handle) {
  return TRY(FindResourceOfHandle(handle)).entry->attributes;
}

Result<int32_t> ResourceDataSize(Handle handle) {
  const Resource resource = TRY(FindResourceOfHandle(handle));
  return handle.Data() ? HandleLogicalSize(handle) : resource.Store().ReadDataSize(*resource.entry);
}

Error AddHandleAsResource(Handle data, FourCc type, int16_t id, const PString* name) {
  if (!data || FindResourceOfHandle(data)) return Error::kCannotAddResource;
  ResourceStore& store = TRY(FindResourceFile(gLowMemory.currentResourceFile))->store;
  if (store.Map().Find(type, id)) return Error::kCannotAddResource;

  ResourceEntry& entry = *TRY(store.Add(type, id, NameOrNone(name), BytesOf(data).size()));
  entry.handle = data;
  MarkHandleResource(data);
  KeepWhileChanged(entry);
  return Error::kNone;
}

Error RemoveResourceFromFile(Handle handle) {
  const Resource resource = TRY(FindResourceOfHandle(handle));
  if (resource.Has(kResourceProtected) || !IsInCurrentFile(resource)) return Error::kNone;
  ClearHandleResource(handle);
  memory::KeepFromPurge(handle, false);
  resource.Store().Remove(*resource.entry);
  return Error::kNone;
}

Error SetResourceIdAndName(Handle handle, int16_t id, const PString* name) {
  const Resource resource = TRY(FindResourceOfHandle(handle));
  if (resource.Has(kResourceProtected)) return Error::kResourceAttributeForbids;
  return resource.Store().Rename(*resource.entry, id, NameOrNone(name));
}

Error SetResourceAttributesOfHandle(Handle handle, uint8_t attributes) {
  ResourceEntry& entry = *TRY(FindResourceOfHandle(handle)).entry;
  entry.attributes = attributes;
  KeepWhileChanged(entry);
  return Error::kNone;
}

Error MarkResourceChanged(Handle handle) {
  const Resource resource = TRY(FindResourceOfHandle(handle));
  if (resource.Has(kResourceProtected)) return Error::kResourceAttributeForbids;
  TRY(resource.Store().MarkChanged(*resource.entry, BytesOf(handle).size()));
  KeepWhileChanged(*resource.entry);
  return Error::kNone;
}

Error WriteResourceDataIfChanged(Handle handle) {
  const Resource resource = TRY(FindResourceOfHandle(handle));
  if (resource.Store().IsReadOnly() || !resource.Has(kResourceChanged)) return Error::kNone;
  const std::optional<ByteView> data = LoadedData(*resource.entry);
  if (data) TRY(resource.Store().WriteData(*resource.entry, *data));
  resource.entry->attributes &= ~kResourceChanged;
  KeepWhileChanged(*resource.entry);
  // The change of a resource whose data has gone is lost; the file keeps what it held.
  return data ? Error::kNone : Error::kNullHandle;
}

Error ReadResourceDataPart(Handle handle, int32_t offset, void* buffer, int32_t count) {
  const Resource resource = TRY(FindResourceOfHandle(handle));
  TRY(CheckPart(offset, buffer, count));
  return resource.Store().ReadPart(*resource.entry, offset, ByteSpan(static_cast<uint8_t*>(buffer), count));
}

Error WriteResourceDataPart(Handle handle, int32_t offset, const void* buffer, int32_t count) {
  const Resource resource = TRY(FindResourceOfHandle(handle));
  TRY(CheckPart(offset, buffer, count));
  return resource.Store().WritePart(*resource.entry, offset, ByteView(static_cast<const uint8_t*>(buffer), count));
}

Error SetResourceDataSize(Handle handle, int32_t size) {
  const Resource resource = TRY(FindResourceOfHandle(handle));
  return resource.Store().SetDataSize(*resource.entry, size);
}

}  // namespace hvml::resources
