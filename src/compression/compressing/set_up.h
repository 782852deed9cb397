// Choosing and preparing the compressor of a sequence, and describing the frames that it will make.
#pragma once

#include "compression/sequences/sequence.h"

namespace hvml::compression {

/// The compressor, prepared for the frame whose parameters are in the sequence. The description is filled afresh for
/// the first frame, for a source in another format, and for another compressor.
Result<ComponentInstance> ReadyCompressor(Sequence& sequence, const PixelMapRecord& source);

/// The size of the frames, at the origin.
Rect FrameRectOf(const Sequence& sequence);

/// The bits of the pixels that the compressor reads.
int InputDepthOf(const Sequence& sequence, const PixelMapRecord& source);

/// The colour table of those pixels; null for the standard one.
ColorTableHandle InputColorsOf(const Sequence& sequence, const PixelMapRecord& source);

/// How a compressor is told of pixels: the base address is that of the whole map, and the bounds say where `rect` lies
/// from there.
PixelMapRecord ViewForCompressor(PixelMapRecord map, const Rect& rect);

}  // namespace hvml::compression
