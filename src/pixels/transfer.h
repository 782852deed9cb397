// A transfer from its rectangles to its pixels: all that can be decided without a port.
#pragma once

#include "pixels/blit_job.h"

namespace hvml::pixels {

/// Cuts the requested rectangles of a job to its two maps, each in proportion to the other, and makes what is left of
/// the destination its drawRect. False when that is nothing.
bool ClipTransferToMaps(BlitJob& job);

/// Draws a job that has been clipped and whose mode and colours are prepared, and runs its completion routine.
Error DrawTransfer(BlitJob& job);

/// Scales and converts any map into a bit map, whose black pixels are the source's dark ones.
Error CopyIntoBitMap(const BlitBitsDescription& source, const Rect& sourceRect, const BlitBitsDescription& bitMap,
                     const Rect& destinationRect);

}  // namespace hvml::pixels
