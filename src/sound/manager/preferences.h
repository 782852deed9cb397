// Named sound preferences, kept in the media layer's preferences file.
#pragma once

#include <string_view>

#include "core/handles.h"
#include "support/result.h"

namespace hvml::sound {

// The caller owns the handle. A preference that does not exist gives kResourceNotFound.
Result<OwnedHandle> LoadPreference(FourCc type, std::string_view name);
Error StorePreference(FourCc type, std::string_view name, ByteView contents);

// Stores the record's bytes as they lie in memory, so it must hold no pointers and keep a fixed
// layout. A smaller size stores only its beginning.
template <typename Record>
Error StoreRecordPreference(FourCc type, std::string_view name, const Record& record, size_t size = sizeof(Record)) {
  return StorePreference(type, name, ByteView(reinterpret_cast<const uint8_t*>(&record), size));
}

Error ReadSoundPreference(FourCc type, const PString* name, Handle contents);
Error WriteSoundPreference(FourCc type, const PString* name, Handle contents);
Error GetInputDeviceName(PString* name);

}  // namespace hvml::sound
