// Filling in a job for the pixel engine from maps, the current port and the current device.
#pragma once

#include "hvml/ports.h"
#include "pixels/blit_job.h"

namespace hvml::imaging {

/// Whether a map, or the bits field of a port, starts where the screen's pixels do.
bool IsScreen(const BitMapRecord& bits);

/// A map that starts where the screen does stands for the pixels of `screen`, by default the current device. The
/// answer refers to the map's colour table, and is good until that is resized.
pixels::BlitBitsDescription DescribeBitsForBlit(const BitMapRecord& bits, DeviceHandle screen = nullptr);

/// The device to make current for drawing into a map: the current one if it matches colours for that map, otherwise the
/// spare one. The current port's pixel values follow, so the caller holds a PortPixelsScope.
DeviceHandle MatchDeviceToBits(const pixels::BlitBitsDescription& bits);

/// How the current device matches colours. Its inverse table is looked at only when `forIndexedMap`.
pixels::DeviceColors CurrentDeviceColors(bool forIndexedMap);

/// Settles the mode that is really drawn, and the colours and pixels that it uses, for a job that has its destination
/// and its mode. The current device is the one that matches the destination.
void PrepareBlitMode(pixels::BlitJob& job, const DrawingPort& port);

/// Cuts the job's drawRect to `extraRegion`, if there is one, and to the visible and clip regions of `port`, if there
/// is one. False when nothing is left.
bool ClipJobToRegions(pixels::BlitJob& job, const DrawingPort* port, RegionHandle extraRegion);

}  // namespace hvml::imaging
