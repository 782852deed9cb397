/*
 * Builds, selects and destroys offscreen worlds, each a colour port with a device of its own. The
 * three public makers pack their arguments into a WorldRequest and share MakeWorld, which checks
 * the format and leaves the rest to ChooseLayout and BuildWorld. The port's extension holds the
 * device, so DeviceOfWorld is the way from a world to its device and the other calls go through
 * it. That link also fixes the order of destruction: device first, then port, then the memory of
 * the world.
 */
#include "imaging/worlds/worlds.h"

#include "imaging/blocks.h"
#include "imaging/color/color_tables.h"
#include "imaging/devices/devices.h"
#include "imaging/error.h"
#include "imaging/ports/current_port.h"
#include "imaging/ports/pixel_maps.h"
#include "imaging/ports/ports.h"
#include "imaging/regions/regions.h"
#include "imaging/scopes.h"
#include "imaging/worlds/world_devices.h"
#include "support/geometry.h"
#include "support/pixel_format.h"

namespace hvml::imaging {
namespace {

constexpr int kMaxDepth = 32;

// The makers fill this in by position, so the order of the fields must match their braces.
struct WorldRequest {
  PixelFormat format;
  const Rect* bounds;
  ColorTableHandle colors;
  DeviceHandle device;
  uint32_t flags;
  CallerStorage storage;
};

/// The library makes pixels only in the formats that it draws into; a caller's may be in any.
bool IsFormatAllowed(const WorldRequest& request) {
  if (request.storage.hostBitmap || request.storage.hostContext || request.storage.pixels) return true;
  return request.format == PixelFormat::kNone || kDrawableFormats.Has(WithoutGray(request.format));
}

Result<WorldLayout> ChooseLayout(const WorldRequest& request) {
  if (!request.bounds || request.bounds->IsEmpty()) return Error::kBadParameter;
  // The given device serves as model only if the flags say so; otherwise it is ignored in favour
  // of the current one.
  WorldLayout layout = {*request.bounds, request.format, DepthOfFormat(request.format),
                        request.flags & kWorldForGivenDevice ? request.device : GetCurrentDisplayDevice(),
                        UsableWorldColors(request.colors)};
  if (layout.depth > kMaxDepth) return Error::kBadDepth;
  // A format without a depth leaves the choice to the deepest screen for the rectangle, which must
  // be found while bounds are still in screen coordinates.
  if (layout.depth == 0) layout.model = DeepestDeviceForRect(request.bounds);
  if (!layout.model) return Error::kBadParameter;

  if (layout.depth == 0) {
    // Such a world starts at the origin: bounds from 200 to 300 across become 0 to 100.
    layout.rect = RectOfSize(layout.rect.Width(), layout.rect.Height());
    layout.format = MapOf(layout.model).pixelFormat;
    layout.depth = MapOf(layout.model).pixelSize;
  }
  if (!FitsPixelMap(layout.rect, layout.depth)) return Error::kBadParameter;
  return layout;
}

Result<OffscreenWorld> BuildWorld(const WorldRequest& request) {
  const WorldLayout layout = TRY(ChooseLayout(request));
  OwnedHandleTo<ColorDrawingPort> block(AllocateRecordHandle<ColorDrawingPort>());
  if (!block) return Error::kOutOfMemory;
  // The world is handed out as a plain pointer into this block, so the block must be locked before
  // the pointer is taken.
  LockHandle(block.Get());
  Owned<DeviceHandle, DestroyWorldDevice> device(TRY(MakeWorldDevice(layout, request.storage)));

  const OffscreenWorld world = *block.Get();
  // OpenColorPort is passed just the world, so the new device is made current first. Declared
  // after both owners, the scope ends before them if a step fails; then the device goes, then the
  // block.
  const WorldScope current(world, device.Get());
  TRY(OpenColorPort(world));
  SetWorldRect(world, layout.rect);
  world->version = kWorldPortVersion;

  ColorPortExtension& extension = **world->extension;
  // From here the port's extension owns the device, and ReleaseWorld destroys it.
  extension.worldDevice = device.Take();
  extension.isWorld = true;
  extension.worldUsesTemporaryMemory = (request.flags & kWorldInTemporaryMemory) != 0;
  return *block.Take();
}

Error MakeWorld(OffscreenWorld* world, const WorldRequest& request) {
  // The format is tested first, so a bad one gives kBadDepth even if world is null.
  if (!IsFormatAllowed(request)) return Report(Error::kBadDepth);
  if (!world) return Report(Error::kBadParameter);
  const Result<OffscreenWorld> built = BuildWorld(request);
  *world = ValueOrReport(built);
  return built.error();
}

bool IsWorld(const ColorDrawingPort* port) {
  // Compares under a mask, so a version with further bits set still counts.
  return IsPort(port) && (port->version & kWorldPortVersion) == kWorldPortVersion;
}

}  // namespace

Error MakeOffscreenWorld(OffscreenWorld* world, PixelFormat format, const Rect* bounds, ColorTableHandle colors,
                         DeviceHandle device, uint32_t flags) {
  return MakeWorld(world, {format, bounds, colors, device, flags});
}

Error MakeOffscreenWorldOnBuffer(OffscreenWorld* world, PixelFormat format, const Rect* bounds, ColorTableHandle colors,
                                 DeviceHandle device, uint32_t flags, void* pixels) {
  return MakeWorld(world, {format, bounds, colors, device, flags, {.pixels = pixels}});
}

Error MakeOffscreenWorldOnHostBitmap(OffscreenWorld* world, PixelFormat format, const Rect* bounds,
                                     ColorTableHandle colors, DeviceHandle device, uint32_t flags, void* hostBitmap,
                                     void* hostContext) {
  return MakeWorld(world, {format, bounds, colors, device, flags, {hostBitmap, hostContext}});
}

// Also called by a rebuild for the world it replaces. The device goes first because it is found
// through the port's extension, which must still be there. The pointer is dead afterwards.
void ReleaseWorld(OffscreenWorld world) {
  if (const DeviceHandle device = DeviceOfWorld(world)) DestroyWorldDevice(device);
  CloseColorDrawingPort(world);
  ReleasePointer(world);
}

Error DestroyOffscreenWorld(OffscreenWorld world) {
  if (!IsWorld(world)) return Report(Error::kBadParameter);
  ReleaseWorld(world);
  return Error::kNone;
}

DeviceHandle DeviceOfWorld(const ColorDrawingPort* port) {
  return IsWorld(port) && port->extension ? (*port->extension)->worldDevice : nullptr;
}

// A world's own device wins over the argument; for another port a null device means the main one.
DeviceHandle DeviceForPort(const ColorDrawingPort* port, DeviceHandle device) {
  if (const DeviceHandle own = DeviceOfWorld(port)) return own;
  return device ? device : GetMainDisplayDevice();
}

// Either result may be null if it is not wanted. The current port may be of the older kind, so the
// fields of a colour port must not be used before its version is checked.
void GetCurrentWorld(ColorDrawingPort** port, DeviceHandle* device) {
  if (port) *port = reinterpret_cast<ColorDrawingPort*>(GetCurrentPort(nullptr));
  if (device) *device = GetCurrentDisplayDevice();
}

void SetCurrentWorld(ColorDrawingPort* port, DeviceHandle device) {
  SetCurrentPort(AsPort(port));
  // For a world the device argument has no effect, so port and device cannot get out of step here.
  SetCurrentDisplayDevice(DeviceForPort(port, device));
}

DeviceHandle GetWorldDisplayDevice(ColorDrawingPort* port) { return DeviceForPort(port, GetCurrentDisplayDevice()); }

PixelMapHandle GetWorldPixelMap(ColorDrawingPort* port) {
  // A port without a pixel map gives null and no error; something that is no port at all gives
  // null and kBadParameter.
  if (IsPort(port)) return (port->version & kColorPortMark) == kColorPortMark ? port->pixelMap : nullptr;
  SetImagingError(Error::kBadParameter);
  return nullptr;
}

// A null result makes the makers fall back to standard colours or those of the model.
ColorTableHandle UsableWorldColors(ColorTableHandle colors) { return EntriesOf(colors).size() > 1 ? colors : nullptr; }

void SetWorldRect(OffscreenWorld world, const Rect& rect) {
  world->portRect = rect;
  SetRegionToRect(world->visibleRegion, &rect);
}

}  // namespace hvml::imaging
