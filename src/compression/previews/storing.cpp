#include "compression/previews/storing.h"

#include "compression/previews/records.h"
#include "core/handles.h"
#include "hvml/components.h"
#include "hvml/compressed_images.h"
#include "hvml/dates.h"
#include "hvml/image_importers.h"
#include "hvml/media_layer.h"
#include "hvml/progress_components.h"
#include "hvml/resources.h"
#include "hvml/strings.h"
#include "storage/resources/scopes.h"
#include "support/result.h"

namespace hvml::compression {
namespace {

constexpr FourCc kImageFileType = "hvif"_cc;
constexpr int16_t kCreatingPreviewTitle = -19105;

uint32_t Now() {
  uint32_t seconds = 0;
  CurrentSecondsSince1904(&seconds);
  return seconds;
}

Error ResourceError() { return LastResourceError(); }

/// Takes a resource out of the current file, and frees its block.
Error RemoveResource(Handle resource) {
  RemoveResourceFromFile(resource);
  TRY(ResourceError());
  ReleaseHandle(resource);
  return Error::kNone;
}

/// Removes the resource that a record names, unless it is gone already.
Error RemoveNamedResource(const NamedPreview& named) {
  if (!named.type) return Error::kNone;
  const ResourceAutoLoadScope withoutData(false);
  const Handle resource = ResourceByTypeAndIdInCurrentFile(named.type, named.id);
  return resource ? RemoveResource(resource) : Error::kNone;
}

/// An older record and the preview that it names, when it is whole. A record of another version is not ours.
Error RemoveLegacyNote() {
  const Handle legacy = ResourceByTypeAndIdInCurrentFile(kLegacyPreviewNoteType, kLegacyNoteId);
  if (!legacy || !IsLegacyNote(BytesOf(legacy))) return Error::kNone;
  if (const auto named = ReadLegacyNote(BytesOf(legacy))) TRY(RemoveNamedResource(*named));
  return RemoveResource(legacy);
}

/// The file's 'pnot' record, which is a resource already when `isResource`.
struct NoteResource {
  Handle handle;
  bool isResource;
};

/// The file's record, with the preview that it owns removed and its type cleared; or a new, empty one.
Result<NoteResource> ClearedNote() {
  const Handle note = ResourceByTypeAndIdInCurrentFile(kPreviewNoteType, kPreviewNoteId);
  if (!note) {
    const Handle fresh = AllocateClearedHandle(sizeof(PreviewNote));
    if (!fresh) return GetMemoryError();
    return NoteResource{fresh, false};
  }

  const std::optional<PreviewNote> loaded = ReadLoadedNote(BytesOf(note));
  if (loaded && !(loaded->flags & kPreviewDataNotOwned)) TRY(RemoveNamedResource({loaded->type, loaded->id}));

  const int32_t size = HandleLogicalSize(note);
  if (size < static_cast<int32_t>(sizeof(PreviewNote))) {
    TRY(TryResizeHandle(note, sizeof(PreviewNote)));
    std::fill(BytesOf(note).begin() + size, BytesOf(note).end(), 0);
  }
  PreviewNote cleared = ReadLoadedNote(BytesOf(note)).value();
  cleared.type = 0;
  std::memcpy(note.Data(), &cleared, sizeof cleared);
  MarkResourceChanged(note);
  return NoteResource{note, true};
}

/// The record is held in host order, as the resource manager loads it and turns it back when it writes it. It is then
/// let go, so that the next reader loads it afresh.
Error WriteNote(const NoteResource& note, const std::optional<PreviewNote>& filled) {
  if (filled) std::memcpy(note.handle.Data(), &*filled, sizeof *filled);
  if (note.isResource) {
    MarkResourceChanged(note.handle);
  } else {
    const PString noName = {};
    AddHandleAsResource(note.handle, kPreviewNoteType, kPreviewNoteId, &noName);
    if (const Error failed = ResourceError(); Failed(failed)) {
      ReleaseHandle(note.handle);
      return failed;
    }
  }
  WriteResourceDataIfChanged(note.handle);
  TRY(ResourceError());
  FreeResourceHandle(note.handle);
  return Error::kNone;
}

Result<int16_t> AddPreviewData(FourCc type, Handle data) {
  const int16_t id = UnusedResourceIdInCurrentFile(type);
  const PString noName = {};
  AddHandleAsResource(data, type, id, &noName);
  TRY(ResourceError());
  SetResourceAttributesOfHandle(data, ResourceAttributesOfHandle(data) | kResourcePurgeable);
  return id;
}

Error StoreInCurrentFile(FileRefNum file, FourCc type, Handle data) {
  const NoteResource note = TRY(ClearedNote());
  // Pictures are big-endian in memory as in files, so their bytes are stored as they are.
  std::optional<int16_t> id;
  if (data) {
    Result<int16_t> added = AddPreviewData(type, data);
    if (!added) {
      if (!note.isResource) ReleaseHandle(note.handle);
      return added.error();
    }
    id = *added;
  }
  TRY(RemoveLegacyNote());

  if (id) {
    TRY(WriteNote(note, PreviewNote{.modificationDate = Now(), .flags = 0, .type = type, .id = *id}));
  } else if (note.isResource && HandleLogicalSize(note.handle) == sizeof(PreviewNote)) {
    TRY(RemoveResource(note.handle));
  } else if (note.isResource) {
    TRY(WriteNote(note, std::nullopt));
  } else {
    ReleaseHandle(note.handle);
  }
  WriteBackResourceFileByRefNum(file);
  return ResourceError();
}

/// After a maker has stored its preview itself: the record names it, and does not own it.
Error NotePreviewStoredByMaker(FileRefNum file, FourCc type, int16_t id) {
  TRY(StoreInCurrentFile(file, 0, nullptr));
  Handle note = ResourceByTypeAndIdInCurrentFile(kPreviewNoteType, kPreviewNoteId);
  const bool isResource = static_cast<bool>(note);
  if (note) {
    TRY(TryResizeHandle(note, std::max<int32_t>(HandleLogicalSize(note), sizeof(PreviewNote))));
  } else if (!(note = AllocateClearedHandle(sizeof(PreviewNote)))) {
    return GetMemoryError();
  }
  TRY(WriteNote({note, isResource},
                PreviewNote{.modificationDate = Now(), .flags = kPreviewDataNotOwned, .type = type, .id = id}));
  WriteBackResourceFileByRefNum(file);
  return ResourceError();
}

}  // namespace

Error StoreFilePreview(FileRefNum file, FourCc type, Handle data) {
  const CurrentResourceFileScope current(file);
  TRY(ResourceError());
  return StoreInCurrentFile(file, type, data);
}

/// The default progress display, titled for previews; the record is left empty when none opens.
ComponentInstance OpenPreviewProgress(ProgressRecord* record) {
  const ComponentInstance display = OpenFirstWorkingComponentOrZero(kProgressComponentType, 0);
  if (display == ComponentInstance::kNone) return display;
  progress_display::FillProgressRecord(display, record);
  if (const Handle title = GetStringResource(kCreatingPreviewTitle))
    progress_display::SetProgressTitle(display, title.As<PString>()[0]);
  return display;
}

Component FindPreviewMaker(FourCc fileType) {
  const ComponentKey maker = {.type = kPreviewMakerType, .subtype = fileType};
  if (const Component found = NextMatchingComponent(Component::kNone, &maker); found != Component::kNone) return found;
  const ComponentKey importer = {.type = kGraphicsImporterType, .subtype = fileType};
  if (NextMatchingComponent(Component::kNone, &importer) == Component::kNone) return Component::kNone;
  const ComponentKey imageMaker = {.type = kPreviewMakerType, .subtype = kImageFileType};
  return NextMatchingComponent(Component::kNone, &imageMaker);
}

Error CreateFilePreview(FileRefNum file, const ProgressRecord* progress) {
  FileSpec spec;
  TRY(FileSpecFromRefNum(file, &spec));
  FileTypeInfo info;
  TRY(FileInfoBySpec(&spec, &info));
  const CurrentResourceFileScope current(file);
  TRY(ResourceError());

  const Component maker = FindPreviewMaker(info.type);
  if (maker == Component::kNone) return Error::kBadParameter;
  ComponentInstance instance = ComponentInstance::kNone;
  TRY(OpenInstanceOfComponent(maker, &instance));
  const ScopeExit closeMaker([&] { CloseInstance(instance); });

  ProgressRecord defaultProgress = {};
  ComponentInstance display = ComponentInstance::kNone;
  if (progress == kDefaultProgress) {
    display = OpenPreviewProgress(&defaultProgress);
    progress = defaultProgress ? &defaultProgress : nullptr;
  }
  const ScopeExit closeDisplay([&] {
    if (display != ComponentInstance::kNone) CloseInstance(display);
  });

  FourCc type = 0;
  Handle data = nullptr;
  const Error made = preview_maker::MakePreview(instance, &type, &data, &spec, progress);
  if (made == Error::kCodecAborted) return made;
  if (!Failed(made) && type && data) return StoreFilePreview(file, type, data);
  if (data) ReleaseHandle(data);

  int16_t id = 0;
  type = 0;
  TRY(preview_maker::MakePreviewInFile(instance, &type, &id, &spec));
  if (!type) return Error::kBadParameter;
  return NotePreviewStoredByMaker(file, type, id);
}

Error GetFileNameExtension(const PString* name, FourCc, FourCc* extension) {
  if (extension) *extension = name ? FileNameExtension(name->View()) : 0;
  return Error::kNone;
}

}  // namespace hvml::compression
