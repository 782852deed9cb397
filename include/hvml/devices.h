// Display devices: the screen, and one for each offscreen world. The current device is the same for all threads.
#pragma once

#include "hvml/color.h"

namespace hvml {

enum DeviceType : int16_t { kIndexedDevice = 0, kFixedColorDevice = 1, kDirectDevice = 2 };

/// Bit numbers, for TestDeviceAttribute and SetDeviceAttribute.
enum DeviceAttribute : int16_t {
  kColorDeviceBit = 0,
  kHostMemoryBit = 8,       ///< The pixels are ordinary memory of the host.
  kRectSetsBoundsBit = 10,  ///< The device's rectangle sets its map's bounds, rather than the other way round.
  kPortsFollowBit = 11,     ///< Open ports follow when the device's pixels move.
  kMainDeviceBit = 12,
  kScreenDeviceBit = 13,
  kOffscreenDeviceBit = 14,
  kActiveDeviceBit = 15,
};

inline constexpr int32_t kNoDeviceMode = -1;
inline constexpr int32_t kMonochromeDeviceMode = 128;
inline constexpr int32_t kMainScreenMode = 131;

/// Answers true when it has stored the pixel value for the colour.
using ColorSearchRoutine = Flag(RgbColor* color, uint32_t* value);
/// Answers true when it has complemented the colour.
using ColorComplementRoutine = Flag(RgbColor* color);

#pragma pack(push, 2)

template <typename Routine>
struct RoutineNode {
  RoutineNode** next;
  Routine* routine;
};

/// The host's objects behind a device.
struct DeviceHostRecord {
  int32_t size;
  uint32_t flags;  ///< HostAccessFlags.
  void* directDraw;
  void* surface;
  void* deviceMutex;
  void* pixelMutex;
  int32_t lockCount;
  uint32_t reserved28;
  void* context;   ///< An HDC.
  void* bitmap;    ///< The DIB section selected into it.
  void* replaced;  ///< What was selected before.
  void* extra;
  uint32_t reserved48[2];
};
static_assert(OnTarget(sizeof(DeviceHostRecord) == 56));

struct DisplayDevice {
  int16_t referenceNumber;
  int16_t clientId;
  int16_t type;  ///< A DeviceType.
  InverseTableHandle inverseTable;
  int16_t inverseResolution;
  RoutineNode<ColorSearchRoutine>** searchRoutines;
  RoutineNode<ColorComplementRoutine>** complementRoutines;
  uint16_t flags;
  PixelMapHandle pixelMap;
  uint32_t clientValue;
  DeviceHandle next;
  Rect rect;  ///< In global coordinates.
  int32_t mode;
  int16_t reserved;
  int16_t cursorDepth;
  Handle cursorData;
  Handle cursorMask;
  DeviceHostRecord** host;

  bool Has(DeviceAttribute bit) const { return flags >> bit & 1; }
};
static_assert(OnTarget(sizeof(DisplayDevice) == 62 && offsetof(DisplayDevice, pixelMap) == 22 &&
                       offsetof(DisplayDevice, mode) == 42));

#pragma pack(pop)

/// A new device; unless `mode` is kNoDeviceMode, set up as MakeDisplayDevice does. Null on failure.
inline constexpr Call<30, 185, DeviceHandle(int16_t referenceNumber, int32_t mode)> AllocDisplayDevice;
/// With a new mode, describes the screen afresh in the device.
inline constexpr Call<30, 184, void(int16_t referenceNumber, int32_t mode, DeviceHandle device)> MakeDisplayDevice;
/// Frees the device with its pixel map, colour table and inverse table.
inline constexpr Call<30, 186, void(DeviceHandle device)> DestroyDisplayDevice;

/// Makes the device the one that colour mapping and new offscreen worlds use.
inline constexpr Call<30, 187, void(DeviceHandle device)> SetCurrentDisplayDevice;
/// The device that colour mapping uses.
inline constexpr Call<30, 188, DeviceHandle()> GetCurrentDisplayDevice;
/// The device of the main screen.
inline constexpr Call<30, 180, DeviceHandle()> GetMainDisplayDevice;
/// The first in the list of screen devices.
inline constexpr Call<30, 179, DeviceHandle()> GetFirstDisplayDevice;
/// The device after this one in the list; null after the last.
inline constexpr Call<30, 181, DeviceHandle(DeviceHandle device)> GetNextDisplayDevice;
/// The first of the deepest active devices that meet the rectangle; null when none does.
inline constexpr Call<30, 177, DeviceHandle(const Rect* global)> DeepestDeviceForRect;

/// Whether the flag bit is set; false for a bit outside 0 to 15.
inline constexpr Call<30, 182, bool(DeviceHandle device, int16_t bit)> TestDeviceAttribute;
/// Sets or clears the flag bit; a bit outside 0 to 15 is ignored.
inline constexpr Call<30, 183, void(DeviceHandle device, int16_t bit, bool value)> SetDeviceAttribute;

// The current device's routines. The newest is asked first, and is the first to be removed.

/// Adds a routine that RgbToColorIndex asks first. Null is ignored; kOutOfMemory goes to the imaging error.
inline constexpr Call<30, 195, void(ColorSearchRoutine* routine)> AddColorSearchRoutine;
/// Adds a routine that ComplementRgb asks first. Null is ignored.
inline constexpr Call<30, 196, void(ColorComplementRoutine* routine)> AddColorComplementRoutine;
/// Removes a routine that AddColorSearchRoutine added.
inline constexpr Call<30, 197, void(ColorSearchRoutine* routine)> RemoveColorSearchRoutine;
/// Removes a routine that AddColorComplementRoutine added.
inline constexpr Call<30, 198, void(ColorComplementRoutine* routine)> RemoveColorComplementRoutine;

enum DeviceLoopFlags : uint32_t {
  kLoopSingleDevices = 1 << 0,  ///< Do not take like devices together.
  kLoopIgnoresColors = 1 << 1,  ///< Devices are alike whatever their colour tables.
  kLoopAllDevices = 1 << 2,     ///< Ignore the region, and leave the visible region alone.
};

using DeviceLoopRoutine = void(int16_t depth, uint16_t deviceFlags, DeviceHandle device, void* context);

/// Calls `routine` for each group of like screens that `region` touches, with the current port's visible region
/// narrowed to that group. With only one device it is called just once, and nothing is narrowed.
inline constexpr Call<30, 207, void(RegionHandle region, DeviceLoopRoutine* routine, void* context, uint32_t flags)>
    ForEachScreenDevice;
/// The same as ForEachScreenDevice.
inline constexpr Call<30, 208, void(RegionHandle region, DeviceLoopRoutine* routine, void* context, uint32_t flags)>
    ForEachScreenDeviceAlt;

}  // namespace hvml
