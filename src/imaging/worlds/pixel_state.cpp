/*
 * Switches a map's pixels between two states: in a handle, when baseAddress stores the handle
 * itself, and locked, when it stores the address of the pixels. The map's version tells the two
 * apart, so version and address have to change together. StorageOf recovers the handle in either
 * state, and the purge and state calls work through it, which is why a null map or one with other
 * pixels passes through them untouched.
 */
#include "imaging/worlds/pixel_state.h"

#include "hvml/memory.h"
#include "imaging/devices/devices.h"
#include "imaging/error.h"
#include "imaging/ports/pixel_maps.h"

namespace hvml::imaging {

Handle StorageOf(PixelMapHandle map) {
  if (map && (*map)->version == kPixelsInHandle) return reinterpret_cast<uint8_t**>((*map)->baseAddress);
  if (map && (*map)->version == kPixelsLocked) return FindHandleForBlock((*map)->baseAddress);
  return nullptr;
}

bool LockWorldPixels(PixelMapHandle map) {
  if (!map) {
    SetImagingError(Error::kBadParameter);
    return false;
  }
  if ((*map)->version != kPixelsInHandle) return true;
  const Handle storage = StorageOf(map);
  // A handle without data, as after a purge, cannot be locked; the map then keeps its handle and
  // its version.
  if (!storage || !storage.Data()) return false;
  LockHandle(storage);
  (*map)->baseAddress = storage.Data();
  (*map)->version = kPixelsLocked;
  return true;
}

void UnlockWorldPixels(PixelMapHandle map) {
  const Handle storage = StorageOf(map);
  if (!storage || (*map)->version != kPixelsLocked) return;
  UnlockHandle(storage);
  (*map)->baseAddress = reinterpret_cast<uint8_t*>(storage.As<uint8_t>());
  (*map)->version = kPixelsInHandle;
}

void AllowWorldPixelsPurge(PixelMapHandle map) {
  if (const Handle storage = StorageOf(map)) MarkHandlePurgeable(storage);
}

void ForbidWorldPixelsPurge(PixelMapHandle map) {
  if (const Handle storage = StorageOf(map)) MarkHandleUnpurgeable(storage);
}

uint8_t GetWorldPixelsState(PixelMapHandle map) {
  const Handle storage = StorageOf(map);
  return storage ? GetHandleState(storage) : 0;
}

// Both bits are applied, set or clear: state 0 makes the pixels unpurgeable and unlocks them.
void SetWorldPixelsState(PixelMapHandle map, uint8_t state) {
  if (state & kHandlePurgeable) {
    AllowWorldPixelsPurge(map);
  } else {
    ForbidWorldPixelsPurge(map);
  }
  if (state & kHandleLocked) {
    LockWorldPixels(map);
  } else {
    UnlockWorldPixels(map);
  }
}

uint8_t* GetWorldPixelsAddress(PixelMapHandle map) { return map ? PixelAddressOf(**map) : nullptr; }

bool WorldPixelsAreHostMemory(PixelMapHandle map) {
  if (!map) {
    SetImagingError(Error::kBadParameter);
    return false;
  }
  if ((*map)->version != kPixelsPlain) return (*map)->version == kPixelsFixed;
  // The version of a plain map does not say where its pixels lie, so a device with the same base
  // address answers for it.
  for (const DeviceHandle device : DeviceChain()) {
    if (MapOf(device).baseAddress == (*map)->baseAddress && (*device)->Has(kHostMemoryBit)) return true;
  }
  return false;
}

}  // namespace hvml::imaging
