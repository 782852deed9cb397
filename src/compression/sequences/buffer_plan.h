// How the work on a frame that goes through the image buffer is divided, and the buffer that this takes.
#pragma once

#include "compression/sequences/frame.h"

namespace hvml::compression {

/// Settles `decoding` and `transfer` of the sequence's buffer, and makes or keeps the world and the chained sequence.
Error PlanBuffer(Frame& frame);

/// The mask of the buffer's transfer to the destination; null when there is none.
RegionHandle TransferMaskOf(const Frame& frame);

}  // namespace hvml::compression
