// The track's geometry, destination, mode and sound settings.
#pragma once

#include "components/generic/handler.h"

namespace hvml::generic_handler {

// Capabilities outside `mask` stay as they are.
Error SetCapabilities(Handler& generic, uint32_t capabilities, uint32_t mask);
// Answers true for the visual characteristic alone, and only if the handler draws.
Error HasCharacteristic(const Handler& generic, FourCc characteristic, Flag* has);

Error SetDrawingTarget(Handler& generic, ColorDrawingPort* port, DeviceHandle device);
// A null `offscreen` means that drawing goes directly to `port`.
Error PrepareDrawingTarget(const Handler& generic, ColorDrawingPort* port, DeviceHandle device,
                           ColorDrawingPort* offscreen, DeviceHandle offscreenDevice);
Error SetDimensions(Handler& generic, Fixed width, Fixed height);
Error SetMatrix(Handler& generic, const TransformMatrix3x3* matrix);
// `kept` is written only when the region is taken over, so set it to false before the call and
// release the region if it stays false.
Error SetClip(Handler& generic, RegionHandle clip, Flag* kept);
Error SetMatte(Handler& generic, PixelMapHandle matte);
Error InvalidateArea(Handler& generic, RegionHandle area);
// Flags for the drawing and for the offscreen world act independently.
Error InvalidateFlags(Handler& generic, uint32_t invalidation);

Error IsOpaque(const Handler& generic, Flag* opaque);
Error NextBoundsChange(const Handler& generic, TimeValue* time);
Error GetSourceRegion(const Handler& generic, RegionHandle region, TimeValue mediaTime);

// `opColor` may be null, which leaves the colour alone.
Error SetTransferMode(Handler& generic, int32_t mode, const RgbColor* opColor);
Error GetTransferMode(const Handler& generic, int32_t* mode, RgbColor* opColor);
/// Follows a change of the mode in force, whether the track's or an input's.
void NoteModeChange(Handler& generic, bool wasOpaque);

// The derived handler hears a scaled value, not this one.
Error SetVolume(Handler& generic, int16_t volume);
Error SetBalance(Handler& generic, int16_t balance);
Error GetBalance(const Handler& generic, int16_t* balance);

}  // namespace hvml::generic_handler
