/*
 * Finds something to draw for a selected file and paints it into a dialog's preview area.
 * `LoadPreviewForSelection` follows alias files, then tries the resource fork, the atoms of the
 * data fork and at last a component that reads the file itself, and keeps the outcome in a
 * `PreviewSource`. `DrawPreviewArea` works from that record and can be called repeatedly, reading
 * purged data again when needed. The record holds an open file, handles and a component instance,
 * so it must end in `ReleasePreviewSource`, which loading also calls first.
 */
#include "compression/previews/showing.h"

#include "compression/previews/records.h"
#include "core/handles.h"
#include "hvml/aliases.h"
#include "hvml/components.h"
#include "hvml/icons.h"
#include "hvml/low_memory.h"
#include "hvml/memory.h"
#include "hvml/movie_files.h"
#include "hvml/movie_importers.h"
#include "hvml/resources.h"
#include "storage/resources/scopes.h"
#include "support/byte_reader.h"
#include "support/result.h"

namespace hvml::compression {
namespace {

constexpr int16_t kNoPreviewIcon = -16455;
constexpr int kIconSize = 32;
constexpr int16_t kFirstVersionWithIcons = 0x0700;
constexpr FourCc kAliasType = "alis"_cc;
constexpr int32_t kAtomHeaderBytes = 8;

/// The first preview component for this type whose flags hold `flags`.
ComponentInstance OpenPreviewComponent(FourCc type, uint32_t flags, bool* wantsEvents) {
  // The flags serve as their own mask, so the search compares just the requested bits, and 0
  // accepts a component whatever its flags.
  const ComponentKey key = {.type = kPreviewComponentType, .subtype = type, .flags = flags, .flagsMask = flags};
  const Component found = NextMatchingComponent(Component::kNone, &key);
  if (found == Component::kNone) return ComponentInstance::kNone;
  ComponentKey described = {};
  DescribeComponent(found, &described, nullptr, nullptr, nullptr);
  *wantsEvents = described.flags & preview_component::kPreviewWantsEvents;
  return OpenInstanceOrZero(found);
}

/// The preview that the file's resource fork names, with its note's date.
std::optional<std::pair<NamedPreview, uint32_t>> NamedInResources() {
  // A 'pnot' whose type is 0 names nothing, so the search goes on to the older record.
  if (const Handle note = ResourceByTypeAndIdInCurrentFile(kPreviewNoteType, kPreviewNoteId)) {
    if (const auto loaded = ReadLoadedNote(BytesOf(note)); loaded && loaded->type)
      return std::pair{NamedPreview{loaded->type, loaded->id}, loaded->modificationDate};
  }
  if (const Handle legacy = ResourceByTypeAndIdInCurrentFile(kLegacyPreviewNoteType, kLegacyNoteId)) {
    // The older record is given date 0, so its preview counts as out of date once the file's
    // modification date is above 60.
    if (const auto named = ReadLegacyNote(BytesOf(legacy))) return std::pair{*named, uint32_t{0}};
  }
  return std::nullopt;
}

bool LoadFromResources(const FileSpec& file, PreviewSource& source, uint32_t& date) {
  // Stays open in `source` even when a later step here fails. The data found below is a resource
  // of this file and would go with it, so closing is left to `ReleasePreviewSource`.
  source.resourceFile = OpenResourceFileBySpec(&file, kPermissionRead);
  if (source.resourceFile == kNoResourceFile) return false;
  const CurrentResourceFileScope current(source.resourceFile);
  const auto named = NamedInResources();
  if (!named) return false;
  source.data = ResourceByTypeAndIdInCurrentFile(named->first.type, named->first.id);
  if (!source.data) return false;
  source.hasPreview = true;
  date = named->second;
  source.type = named->first.type;
  source.component = OpenPreviewComponent(source.type, 0, &source.wantsEvents);
  return true;
}

/// Top-level atoms of a movie file: {size, type} headers from the start, until one is damaged.
class AtomWalk {
 public:
  explicit AtomWalk(FileRefNum fork) : fork_(fork) { ForkLengthByRefNum(fork, &length_); }

  /// The body of the `index`th atom of this type, counting from 1; empty when there is none.
  std::pair<int32_t, int32_t> Find(FourCc type, int index = 1) {
    // Each size leads to the next header: in a fork of 100 bytes, an atom of size 40 at 0 leads to
    // offset 40, where a size above 60 ends the walk. A size under 8 ends it too, since 0 would
    // never advance.
    for (int32_t offset = 0; offset <= length_ - kAtomHeaderBytes;) {
      uint8_t stored[kAtomHeaderBytes];
      if (!Read(offset, stored, sizeof stored)) break;
      ByteReader header(stored);
      const uint32_t size = header.U32();
      if (size < kAtomHeaderBytes || size > static_cast<uint32_t>(length_ - offset)) break;
      // `index` drops only at atoms of the wanted type, so an index of 0 or less finds nothing.
      if (header.FourCc() == type && --index == 0) {
        return {offset + kAtomHeaderBytes, size - kAtomHeaderBytes};
      }
      offset += size;
    }
    return {0, 0};
  }

  bool Read(int32_t offset, void* buffer, int32_t count) {
    if (Failed(SetForkMarkByRefNum(fork_, kPositionFromStart, offset))) return false;
    int32_t read = count;
    return !Failed(ReadForkByRefNum(fork_, &read, buffer)) && read == count;
  }

 private:
  FileRefNum fork_;
  int32_t length_ = 0;
};

bool LoadFromMovieFile(const FileSpec& file, PreviewSource& source, uint32_t& date) {
  FileRefNum fork = 0;
  if (Failed(OpenDataForkBySpec(&file, kPermissionRead, &fork))) return false;
  const ScopeExit close([&] { CloseForkByRefNum(fork); });
  AtomWalk atoms(fork);
  const auto [noteAt, noteSize] = atoms.Find(kPreviewNoteType);
  uint8_t stored[sizeof(PreviewNote)];
  if (noteSize < static_cast<int32_t>(sizeof stored) || !atoms.Read(noteAt, stored, sizeof stored)) return false;
  const std::optional<PreviewNote> note = ReadStoredNote(stored);
  if (!note || !note->type) return false;
  // Set before the data is read: a note whose atom is missing still counts as a preview, which
  // keeps `LoadPreviewForSelection` from turning to the file itself.
  source.hasPreview = true;
  date = note->modificationDate;

  const auto [dataAt, dataSize] = atoms.Find(note->type, note->id);
  if (!dataSize) return false;
  const Handle data = AllocateHandle(dataSize);
  if (!data) return false;
  if (!atoms.Read(dataAt, data.Data(), dataSize)) {
    ReleaseHandle(data);
    return false;
  }
  // The data can be read again, so it gives way when memory runs short.
  MarkHandlePurgeable(data);
  source.data = data;
  source.ownsData = true;
  source.movieFile = file;
  source.dataAt = dataAt;
  source.dataSize = dataSize;
  source.type = note->type;
  source.component = OpenPreviewComponent(source.type, 0, &source.wantsEvents);
  return true;
}

/// A component that reads the file itself: one for the file's type, or the one for movies when the file can be
/// imported as a movie.
bool LoadFromFileItself(const FileSpec& file, PreviewSource& source) {
  FileTypeInfo info;
  if (Failed(FileInfoBySpec(&file, &info))) return false;
  // This component must carry the flag for reading files; the movie component below is asked for
  // without it.
  source.component = OpenPreviewComponent(info.type, preview_component::kPreviewReadsFile, &source.wantsEvents);
  if (source.component == ComponentInstance::kNone && FindFileImporter(kMovieImporterType, file) != Component::kNone)
    source.component = OpenPreviewComponent(kMovieFileType, 0, &source.wantsEvents);
  if (source.component == ComponentInstance::kNone) return false;
  source.readsFile = true;
  MakeMinimalFileAlias(&file, &source.alias);
  return true;
}

bool ReadMovieDataBack(PreviewSource& source) {
  FileRefNum fork = 0;
  if (Failed(OpenDataForkBySpec(&source.movieFile, kPermissionRead, &fork))) return false;
  const ScopeExit close([&] { CloseForkByRefNum(fork); });
  if (Failed(SetForkMarkByRefNum(fork, kPositionFromStart, source.dataAt))) return false;
  ResizeHandle(source.data, source.dataSize);
  if (!source.data.Data()) return false;
  int32_t read = source.dataSize;
  return !Failed(ReadForkByRefNum(fork, &read, source.data.Data())) && read == source.dataSize;
}

/// Reads movie data again that memory pressure has taken. Where the file no longer holds them, the handle stays
/// empty, so that nothing shows what was not read.
void ReloadMovieData(PreviewSource& source) {
  // `DrawPreviewArea` skips an empty handle without setting `failed`, so the next drawing tries
  // the file again.
  if (!ReadMovieDataBack(source)) EmptyHandle(source.data);
}

uint32_t ModificationDate(const FileSpec& file) {
  PString name = file.name;
  FileParamBlock block = {.name = &name, .volume = file.volume};
  // With 0 for an unknown date, `PreviewIsOutOfDate` is false for whatever date the preview has.
  return Failed(CatalogInfoByBlock(&block)) ? 0 : block.info.modificationDate;
}

}  // namespace

Result<FileSpec> ResolveFileAliasChain(const FileSpec& file) {
  constexpr int kMostHops = 5;
  FileSpec current = file;
  // For an alias A to an alias B to a file C, the first two passes move to B and C, and the third
  // finds no 'alis' resource and stops. After five hops the file reached is returned, even if it
  // is an alias too.
  for (int hop = 0; hop < kMostHops; ++hop) {
    const FileRefNum fork = OpenResourceFileBySpec(&current, kPermissionRead);
    if (fork == kNoResourceFile) break;
    // The alias handle belongs to this fork, so the fork stays open until its target has been
    // located.
    const ScopeExit close([&] { CloseResourceFileByRefNum(fork); });
    Handle alias = nullptr;
    {
      const CurrentResourceFileScope scope(fork);
      alias = ResourceAtIndexInCurrentFile(kAliasType, 1);
    }
    if (!alias) break;
    FileSpec target = {};
    Flag updated = false;
    if (Failed(LocateAliasTarget(&current, alias, &target, &updated))) return Error::kFileNotFound;
    current = target;
  }
  return current;
}

Error LoadPreviewForSelection(const FileSpec& selected, PreviewSource& source) {
  ReleasePreviewSource(source);
  const FileSpec file = TRY(ResolveFileAliasChain(selected));
  const CurrentResourceFileScope current;
  uint32_t date = 0;
  // The order matters: the file itself is tried only when neither fork names a preview, so
  // `hasPreview` is tested after both loaders.
  if (!LoadFromResources(file, source, date) && !LoadFromMovieFile(file, source, date) && !source.hasPreview)
    LoadFromFileItself(file, source);
  source.outOfDate = source.hasPreview && PreviewIsOutOfDate(date, ModificationDate(file));
  return Error::kNone;
}

void DrawPreviewArea(PreviewSource& source, const Rect& area) {
  using preview_component::ShowPreview;
  if (source.component == ComponentInstance::kNone || source.failed) {
    if (GetSystemVersionWord() < kFirstVersionWithIcons) return;
    // Centres the icon: for an area from 10 to 110, left is (120 - 32) / 2 = 44, which leaves 34
    // on either side.
    const int left = (area.left + area.right - kIconSize) / 2;
    const int top = (area.top + area.bottom - kIconSize) / 2;
    const Rect icon = {static_cast<int16_t>(top), static_cast<int16_t>(left), static_cast<int16_t>(top + kIconSize),
                       static_cast<int16_t>(left + kIconSize)};
    DrawIconById(&icon, 0, 0, kNoPreviewIcon);
    return;
  }
  if (source.readsFile) {
    source.failed = Failed(ShowPreview(source.component, kAliasType, source.alias, &area));
    return;
  }
  // A handle that is set but has no data was purged. A block of the source's own comes back from
  // the movie file, a resource from its resource file.
  if (source.data && !source.data.Data()) {
    if (source.ownsData) {
      ReloadMovieData(source);
    } else {
      LoadResourceDataForHandle(source.data);
    }
  }
  if (!source.data || !source.data.Data()) return;
  // Memory allocated during the drawing could move or purge the block. The lock comes first so
  // that the state it gives back is the one from before the block was made unpurgeable.
  const HandleLock keep(source.data);
  MarkHandleUnpurgeable(source.data);  // Until the lock gives back the handle's state.
  source.failed = Failed(ShowPreview(source.component, source.type, source.data, &area));
}

void ReleasePreviewSource(PreviewSource& source) {
  // The component goes first, while the data and alias it was given still exist. Data that is a
  // resource is not released here, because closing its file disposes of it.
  if (source.component != ComponentInstance::kNone) CloseInstance(source.component);
  if (source.ownsData && source.data) ReleaseHandle(source.data);
  if (source.alias) ReleaseHandle(source.alias);
  if (source.resourceFile != kNoResourceFile) CloseResourceFileByRefNum(source.resourceFile);
  // Clears the stale handles, so that a second release does not free them again.
  source = {};
}

}  // namespace hvml::compression
