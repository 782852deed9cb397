// Where and how the track is drawn.
#pragma once

#include "components/video/handler.h"

namespace hvml::video_handler {

/// Notes that the frames decoded so far have had their turn on the screen.
void UpdateCatchUpLimit(Handler& video);

/// Whether the whole chain of handlers takes the track to hide what is behind it.
bool AskIsOpaque(const Handler& video);

/// Follows a change of the graphics mode that is in force.
void ApplyGraphicsMode(Handler& video, bool wasOpaque);

Error SetDrawingTarget(Handler& video, ColorDrawingPort* port, DeviceHandle device);
Error SetDimensions(Handler& video, Fixed width, Fixed height);
Error SetMatrix(Handler& video, const TransformMatrix3x3* matrix);
Error SetClip(Handler& video, RegionHandle clip, Flag* kept);
Error SetMatte(Handler& video, PixelMapHandle matte);
Error InvalidateArea(Handler& video, RegionHandle area);
Error SetTransferMode(Handler& video, int32_t mode, const RgbColor* opColor);
Error GetTransferMode(const Handler& video, int32_t* mode, RgbColor* opColor);
Error IsOpaque(const Handler& video, Flag* opaque);

Error SetPlayHints(Handler& video, uint32_t hints, uint32_t mask);
Error GetPlayHints(const Handler& video, uint32_t* hints);
Error SetVideoFlags(Handler& video, uint32_t flags, uint32_t mask);
Error GetVideoFlags(const Handler& video, uint32_t* flags);
Error SetKeyedValue(Handler& video, FourCc codecType, int32_t accuracy, Component codec);
Error GetKeyedValue(const Handler& video, FourCc codecType, int32_t* accuracy, Component* codec);
Error SetVideoOption(Handler& video, int32_t extraTicks);

Error CompareMedia(const Handler& video, Flag* equal, Media other, ComponentInstance otherHandler);
Error CopySettingsFrom(Handler& video, Media other, ComponentInstance otherHandler);

}  // namespace hvml::video_handler
