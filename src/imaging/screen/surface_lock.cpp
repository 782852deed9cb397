/*
 * Counts the locks on a device's pixels and turns the first and the last into the beginning and
 * end of access to the screen's surface. The mutex in the host record guards the count and stays
 * entered from LockPortPixels to UnlockPortPixels, so one thread at a time holds the pixels.
 * Suspending drops the count to zero at once, and the unlocks that follow then find nothing to
 * end.
 */
#include "imaging/screen/surface_lock.h"

#include "core/windows/mirror.h"
#include "imaging/host/host_record.h"
#include "imaging/ports/current_port.h"
#include "imaging/screen/direct_access.h"
#include "imaging/screen/main_screen.h"

namespace hvml::imaging {
namespace {

/// Null if the pixels need no locking.
const DirectMethod* LockingMethodOf(const DeviceHostRecord& host) {
  return host.flags & kHostSurface ? DirectMethodOf(host) : nullptr;
}

Error AddLock(DeviceHostRecord& host) {
  const DirectMethod* method = LockingMethodOf(host);
  // If access cannot begin, the count stays as it was.
  if (method && host.lockCount == 0) TRY(method->beginAccess());
  ++host.lockCount;
  return Error::kNone;
}

/// The lock may have failed, or have been suspended since.
Error RemoveLock(DeviceHostRecord& host) {
  // With a count of 2 this only lowers it to 1; access ends on the way from 1 to 0.
  if (host.lockCount == 0 || --host.lockCount > 0) return Error::kNone;
  const DirectMethod* method = LockingMethodOf(host);
  return method ? method->endAccess() : Error::kNone;
}

/// Null for a classic port.
const PixelMapRecord* MapOfPort(const DrawingPort* port) {
  return IsPort(port) && IsColorPort(port) ? *AsColorPort(port)->pixelMap : nullptr;
}

Error CheckWindow(const DrawingPort* port) {
  const Error change = windows::CompareWindowWithNative(port);
  if (Failed(change)) windows::RefreshWindowFromNative(port);
  return change;
}

}  // namespace

Error LockPortPixels(DrawingPort* port) {
  const PixelMapRecord* map = MapOfPort(port);
  DeviceHostRecord* host = HostRecordOf(map);
  if (!host) return Error::kNone;

  // Not left on failure either, which is why the caller must unlock in any case.
  PixelMutexOf(*host).Enter();
  const Error outcome = AddLock(*host);
  if (!PortIsOnScreen(*port)) return outcome;
  if (outcome == Error::kScreenUnavailable) SetUpScreenAgain((*map->extension)->device);
  // The window is compared at the outermost lock only, and not if the host has waived it.
  if (Failed(outcome) || host->lockCount > 1 || (host->flags & kHostNoWindowCheck)) return outcome;
  return CheckWindow(port);
}

Error UnlockPortPixels(DrawingPort* port) {
  DeviceHostRecord* host = HostRecordOf(MapOfPort(port));
  if (!host) return Error::kNone;
  const Error outcome = RemoveLock(*host);
  PixelMutexOf(*host).Leave();
  return outcome;
}

void SuspendScreenAccess(DeviceHostRecord& host) {
  const CriticalSection::Guard guard(PixelMutexOf(host));
  const DirectMethod* method = LockingMethodOf(host);
  // Zeroing the count first makes later calls of RemoveLock do nothing.
  if (method && std::exchange(host.lockCount, 0) > 0) method->endAccess();
}

// The members are initialized in the order of their declaration, so the mutex is held before the
// count is touched.
SurfaceLock::SurfaceLock(DeviceHostRecord& host)
    : host_(host), guard_(PixelMutexOf(host)), holds_(!Failed(AddLock(host))) {}

// The guard is destroyed after this body, so the count is lowered while the mutex is still held.
SurfaceLock::~SurfaceLock() {
  if (holds_) RemoveLock(host_);
}

}  // namespace hvml::imaging
