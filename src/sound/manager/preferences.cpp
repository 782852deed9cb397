/*
 * Reads and writes sound preferences as atoms in the media layer's preferences. Each preference is
 * an atom under the root with two children: one holds its type and name, the other its contents.
 * FindContents walks the preferences and compares identities, for reading and writing alike. Each
 * access opens the container and closes it again, and changes are saved only when the whole write
 * has succeeded.
 */
#include "sound/manager/preferences.h"

#include "hvml/media_layer.h"
#include "support/byte_reader.h"

namespace hvml::sound {
namespace {

constexpr FourCc kPreferenceAtom = "sprf"_cc;
constexpr FourCc kIdentityAtom = "spid"_cc;
constexpr FourCc kContentsAtom = "spdt"_cc;
constexpr AtomId kPartId = 1;
constexpr AtomId kAnyId = 0;
constexpr int32_t kAtEnd = 0;

#pragma pack(push, 2)
// Written and read back as raw bytes, 4 + 2 + 256 = 262 of them, so neither the order nor the
// packing may change.
struct Identity {
  FourCc type;
  int16_t unused;
  PString name;
};
static_assert(sizeof(Identity) == 262);
#pragma pack(pop)

AtomRef FindPart(AtomContainer container, AtomRef preference, FourCc part) {
  return FindChildAtomByID.KeepingError(container, preference, part, kPartId, nullptr);
}

bool IsNamed(AtomContainer container, AtomRef preference, FourCc type, std::string_view name) {
  const AtomRef atom = FindPart(container, preference, kIdentityAtom);
  // Left unset until the copy succeeds; the order of the tests below keeps it from being read
  // before that.
  Identity identity;
  return atom &&
         !Failed(CopyAtomDataToBuffer.KeepingError(container, atom, false, sizeof identity, &identity, nullptr)) &&
         identity.type == type && identity.name.View() == name;
}

/// 0 when there is no such preference.
AtomRef FindContents(AtomContainer container, FourCc type, std::string_view name) {
  const int32_t count = CountChildAtoms.KeepingError(container, kRootAtom, kPreferenceAtom);
  // Atom indexes start at 1.
  for (int32_t index = 1; index <= count; ++index) {
    const AtomRef preference = FindChildAtomByIndex.KeepingError(container, kRootAtom, kPreferenceAtom, index, nullptr);
    if (!IsNamed(container, preference, type, name)) continue;
    // A matching preference without contents does not end the search, as a later one may have
    // them.
    if (const AtomRef contents = FindPart(container, preference, kContentsAtom)) return contents;
  }
  return 0;
}

Error PutContents(AtomContainer container, FourCc type, std::string_view name, ByteView contents) {
  const auto size = static_cast<int32_t>(contents.size());
  // An existing preference keeps its identity and gets new contents, so that storing twice adds no
  // duplicate.
  if (const AtomRef old = FindContents(container, type, name)) {
    return SetAtomData.KeepingError(container, old, size, contents.data());
  }
  const Identity identity = {.type = type, .name = PString::From(name)};
  AtomRef added = 0;
  // Preferences are told apart by their identity, so this atom may have any ID. Its children need
  // kPartId, by which FindPart looks them up.
  TRY(InsertChildAtom.KeepingError(container, kRootAtom, kPreferenceAtom, kAnyId, kAtEnd, 0, nullptr, &added));
  TRY(InsertChildAtom.KeepingError(container, added, kIdentityAtom, kPartId, kAtEnd, sizeof identity, &identity,
                                   nullptr));
  return InsertChildAtom.KeepingError(container, added, kContentsAtom, kPartId, kAtEnd, size, contents.data(), nullptr);
}

Error CopyPreference(FourCc type, std::string_view name, Handle destination) {
  AtomContainer container;
  TRY(OpenMediaPrefs.KeepingError(&container));
  // Reading never saves, and the container is closed on failure too.
  const ScopeExit close([=] { CloseMediaPrefs.KeepingError(container, false); });
  const AtomRef contents = FindContents(container, type, name);
  return contents ? CopyAtomDataToHandle.KeepingError(container, contents, destination) : Error::kResourceNotFound;
}

}  // namespace

Result<OwnedHandle> LoadPreference(FourCc type, std::string_view name) {
  OwnedHandle contents(AllocateHandle(0));
  if (!contents) return Error::kOutOfMemory;
  TRY(CopyPreference(type, name, contents.Get()));
  return contents;
}

Error StorePreference(FourCc type, std::string_view name, ByteView contents) {
  AtomContainer container;
  TRY(OpenMediaPrefs.KeepingError(&container));
  const Error put = PutContents(container, type, name, contents);
  // Closed even after a failed write, but then without saving, so that a half-added preference is
  // dropped. The error of the write comes before that of the close.
  const Error closed = CloseMediaPrefs.KeepingError(container, !Failed(put));
  return Failed(put) ? put : closed;
}

Error ReadSoundPreference(FourCc type, const PString* name, Handle contents) {
  if (!name || name->length == 0 || !contents) return Error::kBadParameter;
  return CopyPreference(type, name->View(), contents);
}

Error WriteSoundPreference(FourCc type, const PString* name, Handle contents) {
  if (!name || name->length == 0 || !contents) return Error::kBadParameter;
  // The view points into the handle's memory, which must not move while the preference is being
  // stored.
  const HandleLock lock(contents);
  return StorePreference(type, name->View(), BytesOf(contents));
}

Error GetInputDeviceName(PString* name) {
  const OwnedHandle stored = TRY(LoadPreference("STR "_cc, "Input Device"));
  ByteReader text(BytesOf(stored.Get()));
  const size_t length = text.U8();
  // The contents are a length byte and then text. A length beyond the end is cut to what is there:
  // 10 with 6 bytes left gives 6.
  name->Assign(AsText(text.Rest()).substr(0, length));
  return Error::kNone;
}

}  // namespace hvml::sound
