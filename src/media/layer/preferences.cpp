#include "media/layer/preferences.h"

#include <string>

#include "core/handles.h"
#include "hvml/folders.h"
#include "media/layer/globals.h"
#include "media/layer/utilities.h"
#include "support/byte_reader.h"
#include "support/result.h"

namespace hvml::media {
namespace {

constexpr int16_t kFileNameStringId = -19102;
constexpr FourCc kFileCreator = 0x8C6E6436;
constexpr FourCc kFileType = "pref"_cc;
constexpr AtomId kPreferenceId = 1;
constexpr int32_t kAtEnd = 0;
constexpr Error kVolumeLocked{-44};

using OwnedFork = Owned<FileRefNum, CloseForkByRefNum>;

Result<FileSpec> FindMediaPrefsFile() {
  const OwnResources resources;
  TRY(resources.error());
  const Handle name = ResourceByTypeAndIdInCurrentFile("STR "_cc, kFileNameStringId);
  if (!name) return Error::kResourceNotFound;

  FileSpec spec = {};
  char folder[kFolderPathCapacity];
  TRY(FindFolderEntry(kSystemVolume, kPreferencesFolder, true, &spec.volume, &spec.directory, folder));
  const std::string path = std::string(folder).append(ByteReader(BytesOf(name)).PString());
  spec.name.Assign(path);
  if (spec.name.View() != path) return Error::kBadFileName;
  return spec;
}

bool HasSoundRoot(ByteReader container) {
  constexpr size_t kContainerHeaderBytes = 12;
  constexpr size_t kAtomHeaderBytes = 20;
  container.Skip(kContainerHeaderBytes);
  const size_t room = container.Remaining();
  const uint32_t size = container.U32();
  return size >= kAtomHeaderBytes && size <= room && container.FourCc() == "zorq"_cc && container.U32() == 1;
}

/// Null if the fork cannot be read or holds no container.
OwnedHandle ReadContainer(FileRefNum fork) {
  int32_t length = 0;
  if (Failed(ForkLengthByRefNum(fork, &length))) return {};
  OwnedHandle container(AllocateClearedSystemHandle(length));
  if (!container || Failed(ReadForkByRefNum(fork, &length, container.Get().Data()))) return {};
  if (!HasSoundRoot(ByteView(BytesOf(container.Get())))) return {};
  return container;
}

Result<AtomContainer> LoadPreferences() {
  const FileSpec spec = TRY(FindMediaPrefsFile());
  OwnedFork fork;
  const Error opened = OpenDataForkBySpec(&spec, kPermissionRead, fork.Out());
  if (Failed(opened)) static_cast<void>(fork.Take());

  if (opened == Error::kFileNotFound) {
    const Error created = CreateFileBySpec(&spec, kFileCreator, kFileType, 0);
    if (created != kVolumeLocked) TRY(created);
  }
  OwnedHandle container = fork ? ReadContainer(fork.Get()) : OwnedHandle();
  if (!container) TRY(hvml::AtomContainerCreate.KeepingError(container.Out()));
  return container.Take();
}

Error StorePreferences(AtomContainer preferences) {
  const FileSpec spec = TRY(FindMediaPrefsFile());
  FileRefNum file = 0;
  TRY(OpenDataForkBySpec(&spec, kPermissionReadWrite, &file));
  const OwnedFork fork(file);
  int32_t length = HandleLogicalSize(preferences);
  TRY(WriteForkByRefNum(file, &length, preferences.Data()));
  TRY(SetForkLengthByRefNum(file, length));
  return FlushAllOpenForks(nullptr, spec.volume);
}

AtomRef FindPreference(AtomContainer container, FourCc type) {
  return hvml::FindChildAtomByID.KeepingError(container, kRootAtom, type, kPreferenceId, nullptr);
}

/// Makes the destination's preference of a type a copy of the source's.
Error CopyPreference(AtomContainer source, FourCc type, AtomContainer destination) {
  if (const AtomRef old = FindPreference(destination, type)) TRY(hvml::RemoveAtom.KeepingError(destination, old));
  AtomRef copy = 0;
  TRY(hvml::InsertChildAtom.KeepingError(destination, kRootAtom, type, kPreferenceId, kAtEnd, 0, nullptr, &copy));
  return hvml::CopyAtomContents.KeepingError(destination, copy, source, FindPreference(source, type));
}

}  // namespace

Error OpenMediaPrefs(AtomContainer* preferences) {
  if (!preferences) return Error::kBadParameter;
  AtomContainer& kept = gMediaLayer.preferences;
  if (kept && !kept.Data()) ReleaseHandle(std::exchange(kept, nullptr));
  if (!kept) kept = TRY(LoadPreferences());

  MarkHandleUnpurgeable(kept);
  ++gMediaLayer.preferencesUseCount;
  *preferences = kept;
  return Error::kNone;
}

Error CloseMediaPrefs(AtomContainer preferences, bool writeBack) {
  if (preferences != gMediaLayer.preferences || gMediaLayer.preferencesUseCount == 0) return Error::kBadParameter;
  const Error outcome = writeBack ? StorePreferences(preferences) : Error::kNone;
  if (--gMediaLayer.preferencesUseCount == 0 && !Failed(outcome)) MarkHandlePurgeable(preferences);
  return outcome;
}

Error GetMediaPrefsOfType(FourCc type, AtomContainer* record) {
  if (type == 0 || !record) return Error::kBadParameter;
  *record = nullptr;
  AtomContainer preferences;
  TRY(OpenMediaPrefs(&preferences));
  const ScopeExit close([=] { CloseMediaPrefs(preferences, false); });

  OwnedHandle copy;
  TRY(hvml::AtomContainerCreate.KeepingError(copy.Out()));
  if (FindPreference(preferences, type)) TRY(CopyPreference(preferences, type, copy.Get()));
  *record = copy.Take();
  return Error::kNone;
}

Error SetMediaPrefsOfType(FourCc type, AtomContainer record) {
  if (type == 0 || !record || !FindPreference(record, type)) return Error::kBadParameter;
  AtomContainer preferences;
  TRY(OpenMediaPrefs(&preferences));
  const Error copied = record == preferences ? Error::kNone : CopyPreference(record, type, preferences);
  const Error closed = CloseMediaPrefs(preferences, !Failed(copied));
  return Failed(copied) ? copied : closed;
}

}  // namespace hvml::media
