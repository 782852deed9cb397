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

/// Whether the port's colours tint the source of a transfer in `mode`, as PrepareBlitMode would find. What that does
/// to keep fore and back apart on one- and two-bit destinations is left out: it leaves black and white as they are,
/// since the complement of the one is the other.
bool TintsCopy(const DrawingPort& port, int mode, int destinationDepth);

/// Cuts the job's drawRect to `extraRegion`, if there is one, and to the visible and clip regions of `port`, if there
/// is one. False when nothing is left.
bool ClipJobToRegions(pixels::BlitJob& job, const DrawingPort* port, RegionHandle extraRegion);

}  // namespace hvml::imaging
