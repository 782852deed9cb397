// The storage of a sound component. Sound is pulled on a service thread that must never find the heap full, so a
// component opens only while a fair amount of memory stays free behind its storage.
#pragma once

#include "hvml/component_storage.h"
#include "hvml/memory.h"

namespace hvml::sound {

/// What must stay free behind the storage, or at least fit in one block.
inline constexpr int32_t kLeastHeadroom = 32000;

inline bool HasHeadroom() {
  int32_t reclaimable = 0, contiguous = 0;
  GetReclaimableSpace(&reclaimable, &contiguous);
  if (reclaimable >= kLeastHeadroom) return true;
  const Handle probe = AllocateSystemHandle(kLeastHeadroom);
  if (!probe) return false;
  ReleaseHandle(probe);
  return true;
}

/// NewStorage, refused when it would leave too little room. Null when there is no room.
template <typename Storage>
Storage* NewSoundStorage(ComponentInstance self) {
  Storage* storage = NewStorage<Storage>(self);
  if (!storage || HasHeadroom()) return storage;
  CloseStorage(*storage, self);
  InstanceStoragePut(self, nullptr);
  return nullptr;
}

/// Serves ComponentOpen for a sound component that only needs its storage made.
template <typename Storage>
Error OpenSoundStorage(ComponentInstance self) {
  return NewSoundStorage<Storage>(self) ? Error::kNone : Error::kOutOfMemory;
}

}  // namespace hvml::sound
