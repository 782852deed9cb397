// Making and releasing a sequence's image buffer, with the chained sequence that draws it on.
#pragma once

#include <span>

#include "compression/sequences/sequence.h"
#include "compression/sequences/worlds.h"

namespace hvml::compression {

struct BufferRequest {
  WorldRequest world;                    ///< Its depth is used when there are no formats.
  std::span<const PixelFormat> formats;  ///< Best first. PixelFormat::kNone stands for `preferredDepth`.
  int preferredDepth = 0;
  int16_t colorTableId = kNoColorTableId;

  // For decompression.
  bool allowsChain = false;
  bool isScaled = false;
  const TransformMatrix3x3* matrix = nullptr;  ///< From the buffer to the destination.
  RegionHandle mask = nullptr;
};

/// Leaves `sequence.buffer.world` fit for the request, and answers whether it is a new one.
Result<bool> PrepareSequenceBuffers(Sequence& sequence, const BufferRequest& request);

Error ReleaseSequenceImageWorld(SequenceId sequence);

}  // namespace hvml::compression
