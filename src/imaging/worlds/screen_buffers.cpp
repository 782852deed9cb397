/*
 * Makes a pixel map in the depth and format of the deepest screen for a rectangle, with its pixels
 * in a handle so that the world pixel calls can lock and purge them. The colour table is the
 * screen's own, not a copy, so disposal releases pixels, extension and map but leaves the table.
 * CreateScreenBuffer clears both results first and sets the device once the map is made.
 */
#include "imaging/worlds/screen_buffers.h"

#include "imaging/blocks.h"
#include "imaging/devices/devices.h"
#include "imaging/error.h"
#include "imaging/ports/pixel_maps.h"
#include "imaging/worlds/pixel_state.h"
#include "support/geometry.h"

namespace hvml::imaging {
namespace {

Result<PixelMapHandle> MakeBuffer(const PixelMapRecord& screen, const Rect& global, bool purgeable) {
  if (!FitsPixelMap(global, screen.pixelSize)) return Error::kBadParameter;
  PixelMapRecord record = {.colorTable = screen.colorTable};
  // The bounds start at the origin wherever the rectangle lies: one from 200 to 300 across gives 0
  // to 100.
  DescribePixels(record, RectOfSize(global.Width(), global.Height()), screen.pixelSize, screen.pixelFormat);

  OwnedHandle pixels(AllocateClearedHandle(record.RowBytes() * global.Height()));
  OwnedHandleTo<PixelMapRecord> map(AllocateRecordHandle<PixelMapRecord>());
  OwnedHandleTo<PixelMapExtension> extension(AllocSizedRecordHandle<PixelMapExtension>());
  // If one allocation fails, the owners release the others. Past this point no step returns an
  // error, so Take can hand the parts to the map.
  if (!pixels || !map || !extension) return Error::kOutOfMemory;

  if (purgeable) MarkHandlePurgeable(pixels.Get());
  record.baseAddress = reinterpret_cast<uint8_t*>(pixels.Take().As<uint8_t>());
  record.version = kPixelsInHandle;
  record.extension = extension.Take();
  **map.Get() = record;
  return map.Take();
}

}  // namespace

Error CreateScreenBuffer(const Rect* global, bool purgeable, DeviceHandle* device, PixelMapHandle* map) {
  *device = nullptr;
  *map = nullptr;
  const DeviceHandle screen = DeepestDeviceForRect(global);
  if (!screen) return Report(Error::kBadParameter);
  const Result<PixelMapHandle> made = MakeBuffer(MapOf(screen), *global, purgeable);
  *map = ValueOrReport(made);
  if (made) *device = screen;
  return made.error();
}

Error DisposeScreenBuffer(PixelMapHandle map) {
  if (!map) return Report(Error::kBadParameter);
  // A map whose pixels are not in a handle is left as it is, and that counts as success.
  if (const Handle pixels = StorageOf(map)) ReleaseHandles(pixels, (*map)->extension, map);
  return Error::kNone;
}

}  // namespace hvml::imaging
