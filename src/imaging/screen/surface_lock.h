// Locking a device's pixels. For the screen that also begins and ends access to its surface.
#pragma once

#include "core/critical_section.h"
#include "hvml/devices.h"
#include "hvml/ports.h"

namespace hvml::imaging {

inline CriticalSection& PixelMutexOf(const DeviceHostRecord& host) {
  return *static_cast<CriticalSection*>(host.pixelMutex);
}

/// Whatever it answers, it must be paired with UnlockPortPixels. After kScreenUnavailable the screen has been described
/// anew, and after a change of the port's window that has been refreshed.
Error LockPortPixels(DrawingPort* port);
Error UnlockPortPixels(DrawingPort* port);

/// Ends access to the surface however deeply it is locked, so that GDI can draw.
void SuspendScreenAccess(DeviceHostRecord& host);

/// Keeps a device's pixels locked for its lifetime. It neither checks a window nor recovers a lost surface.
class SurfaceLock : Pinned {
 public:
  explicit SurfaceLock(DeviceHostRecord& host);
  ~SurfaceLock();

  /// Whether the pixels may be touched.
  bool Holds() const { return holds_; }

 private:
  DeviceHostRecord& host_;
  const CriticalSection::Guard guard_;
  const bool holds_;
};

}  // namespace hvml::imaging
