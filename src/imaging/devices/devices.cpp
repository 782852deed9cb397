/*
 * Creates, sets up and frees display devices. AllocDisplayDevice makes a blank record with all its
 * parts and, given a mode, passes it to MakeDisplayDevice, which also serves existing devices.
 * That call enters the mode, brings the rectangle and the map's bounds into line, moves open ports
 * from the old screen memory to the new, and restores the device's colours. The order matters,
 * since each step uses what the one before left in the pixel map.
 */
#include "imaging/devices/devices.h"

#include "core/low_memory/low_memory.h"
#include "imaging/blocks.h"
#include "imaging/color/color_mapping.h"
#include "imaging/color/port_colors.h"
#include "imaging/error.h"
#include "imaging/host/host_record.h"
#include "imaging/palettes/calls.h"
#include "imaging/ports/pixel_maps.h"
#include "imaging/ports/port_list.h"
#include "imaging/scopes.h"
#include "imaging/screen/main_screen.h"

namespace hvml::imaging {
namespace {

constexpr int kBlankTableEntries = 3;
constexpr int32_t kCursorBlockBytes = 2;

/// Null when there is no room.
PixelMapHandle AllocBlankMap() {
  OwnedPixelMap map(AllocateRecordHandle<PixelMapRecord>());
  if (!map) return nullptr;
  PixelMapRecord& record = **map.Get();
  record.colorTable = AllocateRecordHandle<ColorLookupTable>(kBlankTableEntries * sizeof(ColorTableEntry));
  record.extension = AllocSizedRecordHandle<PixelMapExtension>();
  // Take gives up ownership only when both parts exist; otherwise the owner disposes of the map on
  // return.
  return record.colorTable && record.extension ? map.Take() : nullptr;
}

/// Null when there is no room.
DeviceHandle AllocBlankDevice() {
  Owned<DeviceHandle, DestroyDisplayDevice> device(AllocateRecordHandle<DisplayDevice>());
  if (!device) return nullptr;
  const DisplayDevice& record = **device.Get() = {.inverseTable = AllocateRecordHandle<InverseTable>(),
                                                  .pixelMap = AllocBlankMap(),
                                                  .mode = kNoDeviceMode,
                                                  .cursorData = AllocateClearedHandle(kCursorBlockBytes),
                                                  .cursorMask = AllocateClearedHandle(kCursorBlockBytes),
                                                  .host = AllocDeviceHostRecord()};
  // If a part is missing, the owner runs DestroyDisplayDevice on the record, so that function also
  // meets devices with null parts.
  const bool whole = record.inverseTable && record.pixelMap && record.cursorData && record.cursorMask && record.host;
  return whole ? device.Take() : nullptr;
}

void EnterMode(DeviceHandle device, int32_t mode) {
  DisplayDevice& record = **device;
  PixelMapRecord& map = MapOf(device);
  // A blank device holds kNoDeviceMode, so its first real mode gets in here. Entering the same
  // mode again skips this block but still rebuilds the inverse table below.
  if (mode != record.mode) {
    record.mode = mode;
    record.cursorDepth = 0;
    DescribeMainScreen(map, **record.host);
    // Has to follow DescribeMainScreen, which is handed the map whose pixel size decides the type:
    // 8 bits make an indexed device, 16 a direct one.
    record.type = map.pixelSize >= 16 ? kDirectDevice : kIndexedDevice;
    if (map.extension) (*map.extension)->device = device;
  }
  if (record.type != kDirectDevice) {
    record.inverseResolution = kDefaultInverseResolution;
    BuildInverseTable(map.colorTable, record.inverseTable, record.inverseResolution);
  }
  SetImagingError(Error::kNone);
}

void MovePortTo(const PixelMapRecord& screen, DrawingPort* port) {
  if (!IsColorPort(port)) {
    port->bits.baseAddress = screen.baseAddress;
    port->bits.rowBytes = screen.RowBytes();
    return;
  }
  // The port takes over the screen's address and pixel layout; its own bounds and colour table are
  // not replaced here.
  PixelMapRecord& map = **AsColorPort(port)->pixelMap;
  map.baseAddress = screen.baseAddress;
  map.rowBytes = screen.rowBytes;
  map.pixelType = screen.pixelType;
  map.pixelSize = screen.pixelSize;
  map.componentCount = screen.componentCount;
  map.componentSize = screen.componentSize;
  map.pixelFormat = screen.pixelFormat;
  if (map.extension && screen.extension) (*map.extension)->flags = (*screen.extension)->flags;
  // RemapPortColors works on the current port, so this one has to be current for the call.
  const PortScope current(port);
  RemapPortColors();
}

void MovePorts(const void* oldBase, const PixelMapRecord& screen) {
  // Pixel values are looked up for the current device, so the main one is made current while the
  // ports are remapped.
  const DeviceScope onMainDevice(GetMainDisplayDevice());
  // By index: a search routine that is asked for a colour may open or close a port.
  for (size_t i = 0; i < OpenPorts().size(); ++i) {
    DrawingPort* port = OpenPorts()[i];
    // The old base address is what marks a port as drawing on this screen; ports with other pixels
    // stay as they are.
    if (ResolvePortBits(&port->bits)->baseAddress == oldBase) MovePortTo(screen, port);
  }
  if (gLowMemory.screenBaseAddress == oldBase) gLowMemory.screenBaseAddress = screen.baseAddress;
}

}  // namespace

// Returns null and sets kOutOfMemory when there is no room. With kNoDeviceMode the blank device is
// returned as it is, and the reference number is not stored.
DeviceHandle AllocDisplayDevice(int16_t referenceNumber, int32_t mode) {
  const DeviceHandle device = AllocBlankDevice();
  if (!device) {
    SetImagingError(Error::kOutOfMemory);
  } else if (mode != kNoDeviceMode) {
    if (mode != kMonochromeDeviceMode) (*device)->flags |= 1 << kColorDeviceBit;
    MakeDisplayDevice(referenceNumber, mode, device);
  }
  return device;
}

void MakeDisplayDevice(int16_t referenceNumber, int32_t mode, DeviceHandle device) {
  if (!device) return SetImagingError(Error::kBadParameter);
  const DeviceScope current(device);
  DisplayDevice& record = **device;
  PixelMapRecord& map = MapOf(device);
  // Read before EnterMode describes the screen anew, because MovePorts finds its ports by the old
  // address.
  const void* const oldBase = map.baseAddress;

  record.referenceNumber = referenceNumber;
  if (mode != kNoDeviceMode) EnterMode(device, mode);
  // The flag decides which side gives way: the map takes the device's rectangle, or the device
  // takes the map's bounds.
  if (record.Has(kRectSetsBoundsBit)) {
    map.bounds = record.rect;
  } else {
    record.rect = map.bounds;
  }
  if (gLowMemory.imagingReady && record.Has(kPortsFollowBit)) MovePorts(oldBase, map);
  RestoreDeviceColors(device);
}

void DestroyDisplayDevice(DeviceHandle device) {
  if (!device) return;
  const DisplayDevice& record = **device;
  ReleaseHandles(record.inverseTable, record.cursorData, record.cursorMask);
  FreePixelMapHandle(record.pixelMap);
  ReleaseDeviceHostRecord(record.host);
  // The text device would otherwise still point to the handle released below.
  if (gLowMemory.textDevice == device) gLowMemory.textDevice = gLowMemory.mainDevice;
  ReleaseHandle(device);
}

}  // namespace hvml::imaging
