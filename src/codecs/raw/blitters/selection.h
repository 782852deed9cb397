// Finds the blitter for a conversion. Where there is none, the imaging layer has to do the work.
#pragma once

#include "codecs/raw/blitters/blit_rows.h"
#include "hvml/matrix.h"
#include "hvml/pixel_formats.h"

namespace hvml::codecs {

enum class TransformClass { kActualSize, kDoubled, kScaled, kGeneral };

/// The matrix is read only if its kind says that it scales.
TransformClass ClassOfTransform(const TransformMatrix3x3* matrix, MatrixKind kind);

struct BlitRequest {
  PixelFormat from;
  PixelFormat to;
  int mode = 0;
  TransformClass transform = TransformClass::kActualSize;
  bool translates = false;  ///< The two colour tables differ.
  bool masked = false;      ///< Which only an offset map can see to.
  bool hostDrawn = false;   ///< The pixels of one of the maps are not memory.
};

BlitRoutine SelectBlitter(const BlitRequest& request);

/// How many destination rows, from the frame's first, a blitter for the transform draws from the frame's first
/// `sourceRows` source rows alone. Cut there, a frame drawn in slices is drawn as it is whole. A general transform is
/// drawn whole.
int RowsDrawnFrom(const BlitRowsParams& frame, TransformClass transform, int sourceRows);

}  // namespace hvml::codecs
