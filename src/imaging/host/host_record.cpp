/*
 * Creates, finds and releases the record that holds a device's two locks and its access to the
 * screen.
 */
#include "imaging/host/host_record.h"

#include "core/critical_section.h"
#include "imaging/blocks.h"
#include "imaging/screen/main_screen.h"

namespace hvml::imaging {
namespace {

// Entering waits for a thread that still holds the lock; it is left again before it is deleted.
void DisposeWhenFree(void* lock) {
  auto* section = static_cast<CriticalSection*>(lock);
  if (!section) return;
  section->Enter();
  section->Leave();
  delete section;
}

}  // namespace

DeviceHostRecord** AllocDeviceHostRecord() {
  Owned<DeviceHostRecord**, ReleaseDeviceHostRecord> host(AllocSizedRecordHandle<DeviceHostRecord>());
  if (!host) return nullptr;
  // Code keeps plain references to the record across calls, so the block must not move.
  LockHandle(host.Get());
  // The system keeps a list of critical sections, so they must not vanish with the memory manager's heap.
  DeviceHostRecord& record = **host.Get();
  record.deviceMutex = new (std::nothrow) CriticalSection;
  record.pixelMutex = new (std::nothrow) CriticalSection;
  // If either lock is missing, the owner releases the record together with the lock that was made.
  return record.deviceMutex && record.pixelMutex ? host.Take() : nullptr;
}

void ReleaseDeviceHostRecord(DeviceHostRecord** host) {
  if (!host) return;
  // Screen access ends while both locks still exist, and the record that points to them goes last.
  ReleaseScreenAccess(**host);
  DisposeWhenFree((*host)->deviceMutex);
  DisposeWhenFree((*host)->pixelMutex);
  ReleaseHandle(host);
}

DeviceHostRecord* HostRecordOf(const PixelMapRecord* map) {
  const DeviceHandle device = map && map->extension ? (*map->extension)->device : nullptr;
  return device && (*device)->host ? *(*device)->host : nullptr;
}

}  // namespace hvml::imaging
