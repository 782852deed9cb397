/*
 * Sorts a transform into one of four classes, finds the routine for a conversion, and tells how
 * far a partly received frame can be drawn. The class chosen by ClassOfTransform decides which
 * member of a BlitterSet SelectBlitter returns; an empty member comes back as null.
 */
#include "codecs/raw/blitters/selection.h"

#include "codecs/raw/blitters/families.h"
#include "hvml/transfer_modes.h"

namespace hvml::codecs {

using enum TransformClass;

// Relies on the order of MatrixKind: kinds below kScale move pixels without resizing them, and
// those from kLinear on need an offset map. Flips count as general too. Doubling needs a factor of
// two both ways; 2 by 1 is merely scaled.
TransformClass ClassOfTransform(const TransformMatrix3x3* matrix, MatrixKind kind) {
  if (kind < MatrixKind::kScale) return kActualSize;
  if (kind >= MatrixKind::kLinear) return kGeneral;

  const Fixed across = matrix->m[0][0];
  const Fixed down = matrix->m[1][1];
  if (across < 0 || down < 0) return kGeneral;
  return across == 2 * kFixedOne && down == 2 * kFixedOne ? kDoubled : kScaled;
}

BlitRoutine SelectBlitter(const BlitRequest& request) {
  if (request.hostDrawn || (request.masked && request.transform != kGeneral)) return nullptr;
  if (WithoutDither(request.mode) != kModeCopy) {
    return request.transform == kActualSize ? BlendBlitter(request.from, request.to, request.mode) : nullptr;
  }

  const bool dithers = request.mode & kModeDitherFlag;
  const BlitterSet set = IsIndexed(request.to) ? IndexBlitters(request.from, request.to, dithers, request.translates)
                                               : DirectBlitters(request.from, request.to, dithers);
  switch (request.transform) {
    case kActualSize: return set.actualSize;
    case kDoubled: return set.doubled;
    case kScaled: return set.scaled;
    case kGeneral: return set.general;
  }
  return nullptr;
}

int RowsDrawnFrom(const BlitRowsParams& frame, TransformClass transform, int sourceRows) {
  switch (transform) {
    case kActualSize: return std::min(sourceRows, frame.FrameRows());
    case kDoubled: return std::min(2 * sourceRows, frame.FrameRows());
    case kScaled: break;
    case kGeneral: return sourceRows < frame.FrameSourceRows() ? 0 : frame.FrameRows();
  }
  // Repeats the steps of the drawing walk: if rows come from source rows 0, 2, 4 and 6, five
  // source rows yield three.
  AxisWalk down = AxisWalk::Down(frame);
  int rows = 0;
  while (rows < frame.FrameRows() && down.Next().position < sourceRows) ++rows;
  return rows;
}

}  // namespace hvml::codecs
