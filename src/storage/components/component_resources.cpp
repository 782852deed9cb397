// The resources in a component's own file: its name, information and icon, and those that any client may ask for.
#include "core/handles.h"
#include "core/memory/memory.h"
#include "hvml/resources.h"
#include "storage/components/registration_format.h"
#include "storage/components/registry.h"
#include "storage/resources/scopes.h"

namespace hvml::registry {
namespace {

/// Reference numbers up to this one are never a component's file.
constexpr FileRefNum kLastReservedFile = 2;

using LabelHandles = std::array<Handle, kLabelCount>;

/// Opens a component's file and makes it current, without loading the resources that ask to be preloaded.
Result<FileRefNum> OpenForReading(const ComponentFile* file) {
  if (!file) return Error::kBadParameter;
  const ResourceAutoLoadScope load(false);
  const FileRefNum opened = OpenResourceFileBySpec(&file->spec, kPermissionRead);
  TRY(LastResourceError());
  if (opened == kNoResourceFile) return Error::kOutOfMemory;
  return opened;
}

Result<FileRefNum> OpenOwnFile(Component component) {
  Guard guard(gRegistryGuard);
  const ComponentEntry* record = ComponentEntryFromID(component);
  if (!record) return Error::kInvalidComponent;
  return OpenForReading(record->File());
}

Result<FileRefNum> OpenResolvedFile(Component component) {
  Guard guard(gRegistryGuard);
  ComponentEntry* record = ComponentEntryFromID(component);
  if (!record) return Error::kInvalidComponent;
  return OpenForReading(TRY(FollowAlias(*record))->File());
}

Error Deliver(const Result<FileRefNum>& opened, FileRefNum* file) {
  *file = opened ? *opened : kNoResourceFile;
  return opened.error();
}

/// Runs `read` with a component's file open and current.
template <typename Read>
std::invoke_result_t<Read> WithFile(const ComponentFile* file, Read read) {
  const CurrentResourceFileScope keepCurrentFile;
  const FileRefNum opened = TRY(OpenForReading(file));
  ScopeExit close([&] { CloseResourceFileOfComponent(opened); });
  return read();
}

/// Loads the resource that a search has just answered, and makes it an ordinary handle of the caller's.
Result<Handle> TakeResource(Handle found) {
  TRY(LastResourceError());
  if (!found) return Error::kResourceNotFound;
  LoadResourceDataForHandle(found);
  TRY(LastResourceError());
  DetachResourceHandle(found);
  TRY(LastResourceError());
  MarkHandleUnpurgeable(found);
  UnlockHandle(found);
  return found;
}

bool HoldsData(Handle handle) { return handle && handle.Data(); }

// Public resources

/// A copy of what the cache holds; the cached handle itself if there is no room for one, and null if it was purged.
Handle TakeFromCache(ComponentFile& file, FourCc type, int16_t id) {
  const auto cached = file.publicResources.find({type, id});
  if (cached == file.publicResources.end()) return nullptr;
  OwnedHandle handle(cached->second);
  if (HoldsData(handle.Get())) {
    MarkHandleUnpurgeable(handle.Get());
    if (const Handle copy = memory::CopyHandle(handle.Get())) {
      MarkHandlePurgeable(handle.Take());
      return copy;
    }
  }
  file.publicResources.erase(cached);
  return HoldsData(handle.Get()) ? handle.Take() : nullptr;
}

void AddToCache(ComponentFile& file, FourCc type, int16_t id, Handle resource) {
  const Handle copy = memory::CopyHandle(resource);
  if (!copy) return;
  MarkHandlePurgeable(copy);
  file.publicResources[{type, id}] = copy;
}

Result<Handle> LoadPublicResource(Component component, FourCc type, int16_t id) {
  Guard guard(gRegistryGuard);
  ComponentEntry* record = ComponentEntryFromID(component);
  if (!record) return Error::kInvalidComponent;
  if (!record->File()) return TakeResource(ResourceByTypeAndIdInChain(type, id));

  ComponentFile* file = TRY(FollowAlias(*record))->File();
  if (!file) return Error::kBadParameter;
  if (const Handle copy = TakeFromCache(*file, type, id)) return copy;
  const Handle resource = TRY(WithFile(file, [&] { return TakeResource(ResourceByTypeAndIdInCurrentFile(type, id)); }));
  AddToCache(*file, type, id, resource);
  return resource;
}

// Names, information and icons

bool NeedsLoading(const Label& label) { return label.source.type != 0 && !HoldsData(label.data); }

/// Loads the wanted labels from the current file. One that is not there is not looked for again.
void LoadLabels(ComponentEntry& record, const LabelHandles& wanted) {
  for (size_t which = 0; which < kLabelCount; ++which) {
    Label& label = record.labels[which];
    if (!wanted[which] || !NeedsLoading(label)) continue;
    const Result<Handle> loaded = TakeResource(ResourceByTypeAndIdInCurrentFile(label.source.type, label.source.id));
    if (loaded.error() == Error::kResourceNotFound) label.source = {};
    if (label.data) ReleaseHandle(label.data);
    label.data = loaded ? *loaded : nullptr;
  }
}

void LetLabelsBePurged(const ComponentEntry& record) {
  for (const Label& label : record.labels) {
    if (label.data && label.source.type != 0) MarkHandlePurgeable(label.data);
  }
}

/// Whoever asks for one component's name usually goes on to the others of its type, so those of the same file are
/// loaded while it is open.
Error LoadLabelsWithSiblings(ComponentEntry& record, const LabelHandles& wanted) {
  LoadLabels(record, wanted);
  for (ComponentEntry* other = gRegistry.firstRegistered; other; other = other->next) {
    if (other == &record || other->key.type != record.key.type || other->File() != record.File()) continue;
    LoadLabels(*other, wanted);
    LetLabelsBePurged(*other);
  }
  return Error::kNone;
}

void LoadMissingLabels(ComponentEntry& record, const LabelHandles& wanted) {
  bool missing = false;
  for (size_t which = 0; which < kLabelCount; ++which) {
    const Label& label = record.labels[which];
    if (label.data) MarkHandleUnpurgeable(label.data);
    missing |= wanted[which] && NeedsLoading(label);
  }
  if (!missing) return;

  if (record.File()) {
    WithFile(record.File(), [&] { return LoadLabelsWithSiblings(record, wanted); });
  } else {
    const CurrentResourceFileScope systemFile(kSystemResourceFile);
    LoadLabels(record, wanted);
  }
}

void CopyOrEmpty(const Label* label, Handle destination) {
  ByteView bytes;
  if (label && HoldsData(label->data)) {
    bytes = BytesOf(label->data);
  } else if (label) {
    bytes = AsBytes(label->given);
  }
  if (bytes.empty() || Failed(SetHandleBytes(bytes.data(), destination, bytes.size()))) EmptyHandle(destination);
}

}  // namespace

Error OpenResourceFileOfComponentFromTable(Component component, int16_t* file) {
  return file ? Deliver(OpenOwnFile(component), file) : Error::kBadParameter;
}

Error OpenResourceFileOfComponentResolved(Component component, int16_t* file) {
  return file ? Deliver(OpenResolvedFile(component), file) : Error::kBadParameter;
}

int16_t OpenResourceFileOfComponent(Component component) {
  FileRefNum file;
  OpenResourceFileOfComponentResolved(component, &file);
  return file;
}

Error CloseResourceFileOfComponent(int16_t file) {
  if (file <= kLastReservedFile) return Error::kNone;
  CloseResourceFileByRefNum(file);
  return LastResourceError();
}

Error ComponentPublicResource(Component component, FourCc type, int16_t id, Handle* resource) {
  if (!resource) return Error::kBadParameter;
  *resource = nullptr;
  if (type == 0) return Error::kBadParameter;
  *resource = TRY(LoadPublicResource(component, type, id));
  return Error::kNone;
}

Error ComponentPublicIndexedString(Component component, PString* text, int16_t listId, int16_t index) {
  if (!text) return Error::kBadParameter;
  text->length = 0;
  const OwnedHandle list(TRY(LoadPublicResource(component, "STR#"_cc, listId)));
  if (const std::string_view found = FindIndexedString(BytesOf(list.Get()), index); !found.empty()) text->Assign(found);
  return Error::kNone;
}

Error CopyComponentNameInfoIcon(Component component, Handle name, Handle info, Handle icon) {
  Guard guard(gRegistryGuard);
  ComponentEntry* record = ComponentEntryFromID(component);
  const LabelHandles wanted = {name, info, icon};
  if (record) LoadMissingLabels(*record, wanted);
  for (size_t which = 0; which < kLabelCount; ++which) {
    if (wanted[which]) CopyOrEmpty(record ? &record->labels[which] : nullptr, wanted[which]);
  }
  if (record) LetLabelsBePurged(*record);
  return Error::kNone;
}

}  // namespace hvml::registry
