// The inputs that change how a track is drawn.
#pragma once

#include "components/common/input_values.h"
#include "hvml/track_inputs.h"
#include "hvml/transfer_modes.h"
#include "imaging/scopes.h"

namespace hvml::inputs {

/// A track's own graphics mode until it is given one: a dithered copy, with a middle grey for the modes that blend.
inline constexpr GraphicsModeInput kDefaultGraphicsMode = {kModeCopy | kModeDitherFlag, {0x8000, 0x8000, 0x8000}};

/// Each setter takes an input's data, and changes nothing if that is unsound.
class DrawingInputs {
 public:
  /// These two have the track's movie laid out again.
  Error SetMatrix(Track track, InputData data);
  Error SetClip(Track track, InputData data);

  Error SetMode(InputData data);

  /// Ends all three, and has the movie laid out again if any was in force.
  void EndAll(Track track);

  /// Serves the call of the same name.
  Error GetTransformation(int32_t* seed, TransformMatrix3x3* matrix) const;

  /// Null when there is none.
  RegionHandle Clip() const { return clip_.Get(); }

  const std::optional<GraphicsModeInput>& Mode() const { return mode_; }

 private:
  std::optional<TransformMatrix3x3> matrix_;
  int32_t matrixSeed_ = 0;
  OwnedRegion clip_;
  std::optional<GraphicsModeInput> mode_;
};

}  // namespace hvml::inputs
