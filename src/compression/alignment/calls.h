// The alignment and device-scale calls, under their own names.
#pragma once

#include "hvml/window_alignment.h"

namespace hvml::compression {

void AlignRectToDevice(Rect* rect, const AlignmentRecord* routine);
void AlignWindowToDevice(ToolboxWindow window, bool front, const Rect* content, const AlignmentRecord* routine);
void DragWindowAligned(ToolboxWindow window, Point start, const Rect* limit, const Rect* content,
                       const AlignmentRecord* routine);
int32_t DragOutlineAligned(RegionHandle region, Point start, const Rect* limit, const Rect* slop, int16_t axis,
                           DragActionRoutine action, const Rect* content, const AlignmentRecord* routine);

Error GetDeviceAndBounds(DeviceHandle* device, Rect* bounds);
Error DeviceScaleSupported(DeviceHandle device, int16_t depth, Fixed* scale);
Error GetDeviceScale(DeviceHandle device, Fixed* scale, int16_t* flags);
Error SetDeviceScale(DeviceHandle device, Fixed scale);

}  // namespace hvml::compression
