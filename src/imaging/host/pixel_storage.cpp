/*
 * Gives a device's pixel map its memory and takes it away again. A bitmap from the caller is used
 * with the caller's context; otherwise a context is created here, and the pixels are the caller's,
 * a DIB section's or a plain block. The host record's flags and bitmap field together tell
 * ReleaseHostPixelStorage what to free.
 */
#include "imaging/host/pixel_storage.h"

#include <utility>

#include "hvml/memory.h"
#include "imaging/devices/devices.h"
#include "imaging/host/dib.h"

namespace hvml::imaging {
namespace {

int32_t PixelBytesOf(const PixelMapRecord& map) { return map.RowBytes() * map.bounds.Height(); }

void Adopt(const SelectedDib& dib, PixelMapRecord& map, DeviceHostRecord& host) {
  map.baseAddress = dib.pixels;
  host.bitmap = dib.bitmap;
  host.replaced = dib.replaced;
}

Error UseCallerBitmap(const CallerStorage& caller, PixelMapRecord& map, DeviceHostRecord& host) {
  const auto bitmap = static_cast<HBITMAP>(caller.hostBitmap);
  BITMAP size;
  // Only a DIB section has its bits in memory; a device-dependent bitmap reports null here.
  if (!GetObjectA(bitmap, sizeof size, &size) || !size.bmBits) return Error::kOutOfMemory;
  // Some systems report rows padded only to 16 bits; those of a DIB are padded to 32.
  if (int64_t{(size.bmWidthBytes + 3) & ~3} * size.bmHeight < PixelBytesOf(map)) return Error::kBadParameter;

  host.flags = kHostCallerStorage;
  host.context = caller.hostContext;
  Adopt(SelectDibSection(bitmap, static_cast<HDC>(host.context)), map, host);
  return Error::kNone;
}

Error UseOwnContext(const CallerStorage& caller, PixelMapRecord& map, DeviceHostRecord& host) {
  const HDC context = CreateCompatibleDC(nullptr);
  host.context = context;
  if (caller.pixels) {
    host.flags = kHostCallerStorage;
    map.baseAddress = static_cast<uint8_t*>(caller.pixels);
    return Error::kNone;
  }
  if (context) Adopt(CreatePixelStorageDib(map, context), map, host);
  // Reached with a null base address when there is no context or no DIB section; the block then
  // has no bitmap beside it.
  if (!map.baseAddress) map.baseAddress = static_cast<uint8_t*>(AllocateClearedPointer(PixelBytesOf(map)));
  return map.baseAddress ? Error::kNone : Error::kOutOfMemory;
}

}  // namespace

Error SetUpHostPixelStorage(DeviceHandle device, const CallerStorage& caller) {
  if (caller.hostBitmap && caller.pixels) return Error::kBadParameter;
  PixelMapRecord& map = MapOf(device);
  DeviceHostRecord& host = **(*device)->host;
  map.version = kPixelsFixed;
  const Error error = caller.hostBitmap ? UseCallerBitmap(caller, map, host) : UseOwnContext(caller, map, host);
  // Undoes a half-done setup, such as a context created before the pixels failed.
  if (Failed(error)) ReleaseHostPixelStorage(device);
  return error;
}

void ReleaseHostPixelStorage(DeviceHandle device) {
  DeviceHostRecord& host = **(*device)->host;
  const auto context = static_cast<HDC>(host.context);
  uint8_t* const pixels = std::exchange(MapOf(device).baseAddress, nullptr);
  const bool ownPixels = !(host.flags & kHostCallerStorage);
  // With the caller's bitmap the context is the caller's too; with bare caller pixels there is no
  // bitmap, and the context was made here.
  const bool ownContext = ownPixels || !host.bitmap;

  // GDI won't delete a bitmap that is still selected, so the former one goes back first.
  if (host.replaced) SelectObject(context, host.replaced);
  if (ownPixels && host.bitmap) DeleteObject(host.bitmap);
  if (ownPixels && !host.bitmap && pixels) ReleasePointer(pixels);
  if (ownContext && context) DeleteDC(context);
  if (ownContext && host.extra) DeleteObject(host.extra);

  // With everything cleared, a second release finds nothing to free.
  host.flags = 0;
  host.context = host.bitmap = host.replaced = host.extra = nullptr;
}

void NoteHostColorsChanged(DeviceHandle device) {
  const DeviceHostRecord& host = **(*device)->host;
  // A caller's bitmap keeps its own colours, and a plain block has none to update.
  if (host.bitmap && !(host.flags & kHostCallerStorage)) UpdateDibColors(MapOf(device), static_cast<HDC>(host.context));
}

}  // namespace hvml::imaging
