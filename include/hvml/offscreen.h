// Offscreen worlds: colour ports with pixels and a device of their own. A world is named by its port.
//
// Every call clears the imaging error first, and leaves any failure there besides answering it.
#pragma once

#include "hvml/devices.h"
#include "hvml/ports.h"

namespace hvml {

using OffscreenWorld = ColorDrawingPort*;

enum WorldCreationFlags : uint32_t {
  kWorldForGivenDevice = 1 << 1,  ///< Model the world on the device given instead of the current one.
  kWorldInTemporaryMemory = 1 << 2,
};

/// What ChangeOffscreenWorld did. The last three also ask it to keep the pixels: in place or scaled, perhaps dithered.
enum WorldChanges : int32_t {
  kWorldColorsChanged = 1 << 16,
  kWorldFormatChanged = 1 << 17,
  kWorldAlignmentChanged = 1 << 18,
  kWorldRowBytesChanged = 1 << 19,
  kWorldRebuilt = 1 << 20,
  kWorldCropPixels = 1 << 28,
  kWorldScalePixels = 1 << 29,
  kWorldDitherPixels = 1 << 30,
};

/// PixelFormat::kNone takes the format of the deepest screen under `bounds`, and moves the world's corner to (0, 0).
/// The colour table is copied; without one an indexed world gets the standard table of its depth.
inline constexpr Call<28, 1,
                      Error(OffscreenWorld* world, PixelFormat format, const Rect* bounds, ColorTableHandle colors,
                            DeviceHandle device, uint32_t flags)>
    MakeOffscreenWorld;
/// The pixels are the caller's, in rows padded to four bytes.
inline constexpr Call<28, 26,
                      Error(OffscreenWorld* world, PixelFormat format, const Rect* bounds, ColorTableHandle colors,
                            DeviceHandle device, uint32_t flags, void* pixels)>
    MakeOffscreenWorldOnBuffer;
/// The pixels are those of the caller's DIB section, which stays selected into the caller's HDC while the world lives.
inline constexpr Call<28, 25,
                      Error(OffscreenWorld* world, PixelFormat format, const Rect* bounds, ColorTableHandle colors,
                            DeviceHandle device, uint32_t flags, void* hostBitmap, void* hostContext)>
    MakeOffscreenWorldOnHostBitmap;

/// Gives a world another format, rectangle or colour table, or those of `device`; `*world` may become a new one.
/// Answers WorldChanges, or a negative error code.
inline constexpr Call<28, 4,
                      int32_t(OffscreenWorld* world, PixelFormat format, const Rect* bounds, ColorTableHandle colors,
                              DeviceHandle device, uint32_t flags)>
    ChangeOffscreenWorld;
/// Closes the world and releases it with its device. kBadParameter for a port that is not a world.
inline constexpr Call<28, 5, Error(OffscreenWorld world)> DestroyOffscreenWorld;

/// The thread's current port, of whatever kind, and the current device.
inline constexpr Call<28, 6, void(ColorDrawingPort** port, DeviceHandle* device)> GetCurrentWorld;
/// A world brings its own device; for any other port a null device stands for the main one.
inline constexpr Call<28, 7, void(ColorDrawingPort* port, DeviceHandle device)> SetCurrentWorld;
/// The current device, for a port that is not a world.
inline constexpr Call<28, 19, DeviceHandle(ColorDrawingPort* port)> GetWorldDisplayDevice;
/// Null for a classic port.
inline constexpr Call<28, 24, PixelMapHandle(ColorDrawingPort* port)> GetWorldPixelMap;

// The storage of pixels. A world's never moves; a screen buffer's is a handle.

/// False when the pixels have been purged.
inline constexpr Call<28, 2, bool(PixelMapHandle map)> LockWorldPixels;
/// Undoes LockWorldPixels; a map whose pixels are not in a handle is left alone.
inline constexpr Call<28, 3, void(PixelMapHandle map)> UnlockWorldPixels;
/// Lets memory purge the pixels of a map that keeps them in a handle.
inline constexpr Call<28, 12, void(PixelMapHandle map)> AllowWorldPixelsPurge;
/// Keeps memory from purging them again.
inline constexpr Call<28, 13, void(PixelMapHandle map)> ForbidWorldPixelsPurge;
/// kHandleLocked and kHandlePurgeable.
inline constexpr Call<28, 14, uint8_t(PixelMapHandle map)> GetWorldPixelsState;
/// Locks or unlocks the pixels and allows or forbids their purging, as the state's two bits say.
inline constexpr Call<28, 15, void(PixelMapHandle map, uint8_t state)> SetWorldPixelsState;
/// Where the first row starts while the pixels are locked; null for a null map.
inline constexpr Call<28, 16, uint8_t*(PixelMapHandle map)> GetWorldPixelsAddress;
/// True for the caller's own pixels or a device's that live in host memory; kBadParameter for a null map.
inline constexpr Call<28, 23, bool(PixelMapHandle map)> WorldPixelsAreHostMemory;

/// Pixels in the format of the deepest screen under `global`. The map shares that device's colour table.
inline constexpr Call<28, 17, Error(const Rect* global, bool purgeable, DeviceHandle* device, PixelMapHandle* map)>
    CreateScreenBuffer;
/// The same call under a second selector.
inline constexpr Call<28, 22, Error(const Rect* global, bool purgeable, DeviceHandle* device, PixelMapHandle* map)>
    CreateScreenBuffer_Sel22;
/// Releases a screen buffer's pixels, extension and map. kBadParameter for a null map.
inline constexpr Call<28, 18, Error(PixelMapHandle map)> DisposeScreenBuffer;

// For callers that have changed a record by hand.

/// Gives the table a new seed, so that whatever was built from it is built again.
inline constexpr Call<28, 8, void(ColorTableHandle table)> RefreshColorTableSeed;
/// Marks the pattern to be expanded again before its next use.
inline constexpr Call<28, 9, void(PixelPatternHandle pattern)> MarkPixelPatternChanged;
/// Does nothing: nothing is cached from a port.
inline constexpr Call<28, 10, void(DrawingPort* port)> NotePortChanged;
/// Does nothing.
inline constexpr Call<28, 11, void()> OffscreenStub11;

/// Always true: no drawing is deferred.
inline constexpr Call<28, 20, bool(DrawingPort* port)> IsWorldDrawingComplete;
/// The version of the offscreen calls, 0x0150.
inline constexpr Call<28, 21, int32_t()> GetOffscreenVersionCode;

}  // namespace hvml
