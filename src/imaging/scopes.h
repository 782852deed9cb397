// Owners and guards for what the imaging layer hands out or keeps current, for its own use and for the layers above.
#pragma once

#include "core/handles.h"
#include "hvml/offscreen.h"
#include "hvml/regions.h"

namespace hvml {

// Unlike ReleaseRegion and FreeColorTableHandle, these two leave the imaging error alone.
using OwnedRegion = OwnedHandleTo<RegionRecord>;
using OwnedColorTable = OwnedHandleTo<ColorLookupTable>;

namespace imaging {

// The guards put things back without touching the imaging error.
DrawingPort* ExchangeCurrentPort(DrawingPort* port);
DeviceHandle ExchangeCurrentDevice(DeviceHandle device);
/// A world's own device; for any other port `device`, or the main device if that is null.
DeviceHandle DeviceForPort(const ColorDrawingPort* port, DeviceHandle device);
void ReleaseWorld(OffscreenWorld world);

}  // namespace imaging

using OwnedWorld = Owned<OffscreenWorld, imaging::ReleaseWorld>;

/// Makes a port the thread's current one until the end of the scope.
class [[nodiscard]] PortScope : Pinned {
 public:
  explicit PortScope(DrawingPort* port) : saved_(imaging::ExchangeCurrentPort(port)) {}
  explicit PortScope(ColorDrawingPort* port) : PortScope(AsPort(port)) {}
  ~PortScope() { imaging::ExchangeCurrentPort(saved_); }

 private:
  DrawingPort* saved_;
};

/// Makes a device current until the end of the scope.
class [[nodiscard]] DeviceScope : Pinned {
 public:
  explicit DeviceScope(DeviceHandle device) : saved_(imaging::ExchangeCurrentDevice(device)) {}
  ~DeviceScope() { imaging::ExchangeCurrentDevice(saved_); }

 private:
  DeviceHandle saved_;
};

/// SetCurrentWorld until the end of the scope.
class [[nodiscard]] WorldScope : Pinned {
 public:
  explicit WorldScope(ColorDrawingPort* port, DeviceHandle device = nullptr)
      : port_(port), device_(imaging::DeviceForPort(port, device)) {}

 private:
  PortScope port_;
  DeviceScope device_;
};

}  // namespace hvml
