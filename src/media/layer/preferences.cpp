#include "media/layer/preferences.h"

#include <windows.h>

#include <string>

#include "core/handles.h"
#include "hvml/folders.h"
#include "media/atom_containers/atom_tree.h"
#include "media/layer/globals.h"
#include "media/layer/utilities.h"
#include "support/byte_reader.h"
#include "support/result.h"
#include "support/text.h"

namespace hvml::media {
namespace {

constexpr int16_t kFileNameStringId = -19102;
constexpr FourCc kFileCreator = 0x8C6E6436;
constexpr FourCc kFileType = "pref"_cc;
constexpr int32_t kAtEnd = 0;
constexpr Error kVolumeLocked{-44};

using OwnedFork = Owned<FileRefNum, CloseForkByRefNum>;

/// Every program that uses the library shares the file, which is rewritten in place. A reader that came upon a
/// write half done would take the file for damaged, and its next write would replace the file with what little it
/// holds. So each reading and each writing of the file is done under a lock that every program finds by the file's
/// path.
class FileLock : Pinned {
 public:
  explicit FileLock(const FileSpec& spec) : mutex_(CreateMutexA(nullptr, FALSE, NameOf(spec).c_str())) {
    const DWORD waited = mutex_ ? WaitForSingleObject(mutex_, kPatienceMilliseconds) : WAIT_FAILED;
    // One that ended while it held the lock may have left the file cut short, which a read takes for damage.
    held_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
  }
  ~FileLock() {
    if (held_) ReleaseMutex(mutex_);
    if (mutex_) CloseHandle(mutex_);
  }

  Error error() const { return held_ ? Error::kNone : Error::kFileBusy; }

 private:
  /// Another program holds the lock only while it reads or writes a few kilobytes.
  static constexpr DWORD kPatienceMilliseconds = 5000;

  /// A kernel object's name has no backslash, and tells case apart where paths do not.
  static std::string NameOf(const FileSpec& spec) {
    std::string name = "hvml preferences ";
    for (const char c : spec.name.View()) name += c == '\\' ? '/' : UpperCase(c);
    return name;
  }

  HANDLE mutex_;
  bool held_ = false;
};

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
  constexpr atom_containers::Atom kRoot = atom_containers::NewRoot();
  container.Skip(atom_containers::kRootOffset);
  const size_t room = container.Remaining();
  const uint32_t size = container.U32();
  return size >= uint32_t{atom_containers::kAtomHeaderBytes} && size <= room && container.FourCc() == kRoot.type &&
         container.I32() == kRoot.id;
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
  const FileLock lock(spec);
  TRY(lock.error());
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
  const FileLock lock(spec);
  TRY(lock.error());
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
