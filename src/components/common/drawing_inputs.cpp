/*
 * Holds the matrix, clip and graphics mode that a track's inputs supply. Each setter reads its
 * data completely before it stores anything, so a failure leaves the earlier value in force. The
 * seed moves with each change of the matrix, and lets a caller of GetTransformation notice one.
 */
#include "components/common/drawing_inputs.h"

#include "components/outputs.h"
#include "core/memory/memory.h"
#include "hvml/movie_layout.h"
#include "support/checked.h"

namespace hvml::inputs {

Error DrawingInputs::SetMatrix(Track track, InputData data) {
  // Ending what was never set must not cost a new layout or move the seed.
  if (!data && !matrix_) return Error::kNone;
  matrix_ = TRY(ReadOptionalValue<TransformMatrix3x3>(data));
  matrixSeed_ = WrappingAdd(matrixSeed_, 1);
  InvalidateTrackMovie.KeepingError(track);
  return Error::kNone;
}

Error DrawingInputs::SetClip(Track track, InputData data) {
  if (!data && !clip_) return Error::kNone;

  Handle region = nullptr;
  if (data) {
    const ByteView bytes = TRY(ReadRegion(*data));
    region = memory::MakeHandleFromBytes(bytes.data(), bytes.size());
    if (!region) return Error::kOutOfMemory;
  }
  // Without data the region is still null, which ends the clip.
  clip_.Reset(region.As<RegionRecord>());
  InvalidateTrackMovie.KeepingError(track);
  return Error::kNone;
}

Error DrawingInputs::SetMode(InputData data) {
  mode_ = TRY(ReadOptionalValue<GraphicsModeInput>(data));
  return Error::kNone;
}

void DrawingInputs::EndAll(Track track) {
  if (!matrix_ && !clip_ && !mode_) return;
  matrix_.reset();
  clip_.Reset();
  mode_.reset();
  // Moves even if only a clip or mode was in force.
  matrixSeed_ = WrappingAdd(matrixSeed_, 1);
  InvalidateTrackMovie.KeepingError(track);
}

Error DrawingInputs::GetTransformation(int32_t* seed, TransformMatrix3x3* matrix) const {
  // Delivered before the test, so a caller learns the new seed even when the matrix has ended.
  Deliver(seed, matrixSeed_);
  if (!matrix_) return Error::kBadParameter;
  Deliver(matrix, *matrix_);
  return Error::kNone;
}

}  // namespace hvml::inputs
