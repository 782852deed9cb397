// Making and releasing a sequence's image buffer, with the chained sequence that draws it on.
#pragma once

#include <span>

#include "compression/sequences/sequence.h"
#include "compression/sequences/worlds.h"

namespace hvml::compression {

/// How a chained sequence is to draw the buffer on.
struct ChainRequest {
  Placement transfer;
  const PixelMapRecord* destination;
  RegionHandle mask;
};

struct BufferRequest {
  /// Its depth is used when there are no formats. Without colours, an indexed buffer gets those of the image if it can
  /// hold them.
  WorldRequest world;
  std::span<const PixelFormat> formats;  ///< Best first.
  /// For a buffer of the same depth, unless the image's own colours do.
  ColorTableHandle destinationColors = nullptr;
  bool prefersDestinationColors = false;  ///< Even to the image's.
  const ChainRequest* chain = nullptr;    ///< Without one, the buffer is in a format that the imaging layer knows.
};

/// The formats before the end mark, or before the end of the handle. A null list has none.
std::vector<PixelFormat> FormatsIn(PixelFormatList list);

/// Leaves `sequence.buffer.world` fit for the request, and answers whether it is a new one.
Result<bool> PrepareSequenceBuffers(Sequence& sequence, const BufferRequest& request);

Error ReleaseSequenceImageWorld(SequenceId sequence);

}  // namespace hvml::compression
