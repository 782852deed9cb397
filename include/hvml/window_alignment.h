// Keeping windows on the pixel boundaries that codecs draw fastest to, and the scale of display devices.
//
// Screens of 1 and 2 bits align to 16 pixels, 4 bits to 8, 8 bits and 32 bits to 4, 16 bits to 2. A rectangle that
// lies on several screens aligns for the strictest of them.
#pragma once

#include "hvml/codec_records.h"
#include "hvml/window_manager.h"

namespace hvml {

/// Told of each rectangle that has just been aligned, in global coordinates. It may change it further.
using AlignmentRoutine = void (*)(Rect* rect, void* refCon);
using AlignmentRecord = RoutineRecord<AlignmentRoutine>;
/// Called at each step of a drag.
using DragActionRoutine = void (*)();

/// What DragOutlineAligned answers for a drag that ended outside the slop area.
inline constexpr int32_t kDragEndedOutside = static_cast<int32_t>(0x80008000);

enum DragAxis : int16_t { kDragFreely = 0, kDragHorizontally = 1, kDragVertically = 2 };

/// Moves a global rectangle left or right to the nearest boundary of the screens it lies on. `routine` may be null.
inline constexpr Call<3, 76, void(Rect* rect, const AlignmentRecord* routine)> AlignRectToDevice;
/// Moves a window so that its content, or `content` in its port's coordinates, is aligned. Only the horizontal place
/// changes.
inline constexpr Call<3, 77,
                      void(ToolboxWindow window, bool front, const Rect* content, const AlignmentRecord* routine)>
    AlignWindowToDevice;
/// Drags a window's outline while the button stays down, keeping its content aligned, and moves the window there.
/// Holding the command key drags without alignment, and leaves the window inactive. Does nothing once the button is up.
inline constexpr Call<3, 78,
                      void(ToolboxWindow window, Point start, const Rect* limit, const Rect* content,
                           const AlignmentRecord* routine)>
    DragWindowAligned;
/// Drags a grey outline of the region in the current port while the button stays down, and answers how far it moved
/// as a point {vertical, horizontal}, or kDragEndedOutside. The outline is gone when it returns. `content`, in the
/// port's coordinates, is what is kept aligned.
inline constexpr Call<3, 79,
                      int32_t(RegionHandle region, Point start, const Rect* limit, const Rect* slop, int16_t axis,
                              DragActionRoutine action, const Rect* content, const AlignmentRecord* routine)>
    DragOutlineAligned;

/// The current display device and its global rectangle. Either may be null.
inline constexpr Call<3, 85, Error(DeviceHandle* device, Rect* bounds)> GetDeviceAndBounds;

// Devices never double their pixels, so every scale is 1.0. These answer Error::kDeviceNotIndexed for a device that
// is null or has no driver; the main screen counts as a device with a driver.

/// Changes any scale other than 1.0 into 1.0. `depth` (33-40 for grey) is not used.
inline constexpr Call<3, 90, Error(DeviceHandle device, int16_t depth, Fixed* scale)> DeviceScaleSupported;
/// `flags` may be null.
inline constexpr Call<3, 91, Error(DeviceHandle device, Fixed* scale, int16_t* flags)> GetDeviceScale;
/// Error::kBadParameter for any scale but 1.0.
inline constexpr Call<3, 92, Error(DeviceHandle device, Fixed scale)> SetDeviceScale;

}  // namespace hvml
