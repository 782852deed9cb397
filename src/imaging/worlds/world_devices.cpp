/*
 * Makes and destroys the devices behind offscreen worlds, with their colours, inverse tables and
 * pixels. MakeWorldDevice fills in a new device from a layout, then adds it to gWorldDevices, a
 * list in order of creation that FindOffscreenDeviceForBase searches by pixel address.
 * DestroyWorldDevice takes the device off that list before it goes, so that no search returns a
 * dead handle.
 */
#include "imaging/worlds/world_devices.h"

#include <vector>

#include "imaging/blocks.h"
#include "imaging/color/color_mapping.h"
#include "imaging/color/color_tables.h"
#include "imaging/devices/devices.h"
#include "imaging/error.h"
#include "imaging/ports/pixel_maps.h"
#include "imaging/scopes.h"

namespace hvml::imaging {
namespace {

std::vector<DeviceHandle> gWorldDevices;

bool IsDirect(const WorldLayout& layout) { return layout.depth >= 16; }

/// Null when there is no room.
ColorTableHandle MakeColors(const WorldLayout& layout) {
  // Direct pixels need no colours from a table, so one entry is enough and the seed carries the
  // meaning. UsableWorldColors treats such a table as none if it is passed in for another world.
  if (IsDirect(layout)) return AllocColorTable(1, StandardSeedOf(layout.depth));
  if (layout.colors) return CopyColorTable(layout.colors);
  if (DepthOfFormat(layout.format) != 0) {
    if (const ColorTableHandle standard = GetColorTableById(layout.depth)) return standard;
    // The model's table replaces the missing standard one, so an error from the lookup must not
    // remain as the imaging error.
    SetImagingError(Error::kNone);
  }
  return CopyColorTable(MapOf(layout.model).colorTable);
}

/// Copies a screen's table if there is one for these colours, which is quicker than building it.
Error FillInverse(InverseTableHandle inverse, ColorTableHandle colors, int resolution) {
  for (const DeviceHandle screen : DeviceChain()) {
    const InverseTableHandle built = (*screen)->inverseTable;
    if (IsBuiltFor(built, (*colors)->seed)) return CopyHandleContents(built, inverse);
  }
  // A resolution of 0 means that the device states none.
  return BuildInverseTable(colors, inverse, resolution != 0 ? resolution : kDefaultInverseResolution);
}

}  // namespace

// Depth 8 gives 8, 16 gives 15, and both 24 and 32 give 24.
int32_t StandardSeedOf(int depth) { return depth == 16 ? 15 : std::min(depth, 24); }

Error SetWorldDeviceColors(DeviceHandle device, const WorldLayout& layout) {
  OwnedColorTable colors(MakeColors(layout));
  OwnedHandleTo<InverseTable> inverse(AllocateRecordHandle<InverseTable>());
  if (!colors || !inverse) return Error::kOutOfMemory;
  // A direct device keeps the inverse table as it was allocated.
  if (!IsDirect(layout)) TRY(FillInverse(inverse.Get(), colors.Get(), (*layout.model)->inverseResolution));

  // The old tables go once both new ones are complete, so a failure above leaves the device as it
  // was.
  ReleaseHandles(MapOf(device).colorTable, (*device)->inverseTable);
  MapOf(device).colorTable = colors.Take();
  (*device)->inverseTable = inverse.Take();
  return Error::kNone;
}

Result<DeviceHandle> MakeWorldDevice(const WorldLayout& layout, const CallerStorage& storage) {
  // Until Take, an early return destroys the device along with what it has been given.
  Owned<DeviceHandle, DestroyDisplayDevice> device(AllocDisplayDevice(0, kNoDeviceMode));
  if (!device) return Error::kOutOfMemory;
  DisplayDevice& record = **device.Get();
  record.type = IsDirect(layout) ? kDirectDevice : kIndexedDevice;
  record.inverseResolution = (*layout.model)->inverseResolution;
  // A device one bit deep is not marked as a colour device.
  record.flags = 1 << kOffscreenDeviceBit | (layout.depth > 1) << kColorDeviceBit;
  record.rect = layout.rect;

  PixelMapRecord& map = MapOf(device.Get());
  DescribePixels(map, layout.rect, layout.depth, layout.format);
  (*map.extension)->device = device.Get();
  TRY(SetWorldDeviceColors(device.Get(), layout));
  TRY(SetUpHostPixelStorage(device.Get(), storage));

  // Added after the last step that can return an error, so a failed device does not get into the
  // list.
  gWorldDevices.push_back(device.Get());
  return device.Take();
}

void DestroyWorldDevice(DeviceHandle device) {
  std::erase(gWorldDevices, device);
  ReleaseHostPixelStorage(device);
  // The current device must not be left pointing at the one destroyed next.
  if (GetCurrentDisplayDevice() == device) SetCurrentDisplayDevice(GetMainDisplayDevice());
  DestroyDisplayDevice(device);
}

DeviceHandle FindOffscreenDeviceForBase(const void* base) {
  // Searches from the newest: if two worlds share one buffer, the later one is found. A base
  // address may hold a handle instead of the pixels, so the resolved address is compared as well.
  const auto found = std::find_if(gWorldDevices.rbegin(), gWorldDevices.rend(), [&](DeviceHandle device) {
    return MapOf(device).baseAddress == base || PixelAddressOf(MapOf(device)) == base;
  });
  return base && found != gWorldDevices.rend() ? *found : nullptr;
}

// Empties the list without releasing the devices in it.
void ForgetOffscreenDevices() { gWorldDevices.clear(); }

}  // namespace hvml::imaging
