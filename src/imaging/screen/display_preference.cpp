/*
 * Fetches the display preference from the media preferences, and puts a default-constructed record
 * into the open container when it finds no usable one.
 */
#include "imaging/screen/display_preference.h"

#include <cstring>

#include "hvml/atom_containers.h"
#include "hvml/media_layer.h"
#include "support/scope.h"

namespace hvml::imaging {

DisplayAccessPrefs ReadDisplayAccessPrefs() {
  constexpr AtomId kId = 1;
  DisplayAccessPrefs preference;
  AtomContainer all = nullptr;
  if (Failed(OpenMediaPrefs.KeepingError(&all))) return preference;
  const ScopeExit close([&] { CloseMediaPrefs.KeepingError(all, false); });

  if (const AtomRef atom = FindChildAtomByID.KeepingError(all, kRootAtom, kDisplayPreference, kId, nullptr)) {
    int32_t size = 0;
    uint8_t* data = nullptr;
    // The bytes are copied straight over the structure, so any other size is rejected.
    if (!Failed(GetAtomDataPointer.KeepingError(all, atom, &size, &data)) && size == sizeof preference) {
      std::memcpy(&preference, data, size);
      return preference;
    }
    // The bad atom has to go first, because the default is inserted under the same type and ID.
    RemoveAtom.KeepingError(all, atom);
  }
  InsertChildAtom.KeepingError(all, kRootAtom, kDisplayPreference, kId, 0, sizeof preference, &preference, nullptr);
  return preference;
}

}  // namespace hvml::imaging
