// The state that the parts of the image compression manager share. What only one part uses is kept by that part.
#pragma once

#include "core/dispatch/dispatcher.h"
#include "hvml/compressed_images.h"

namespace hvml::compression {

struct ImageCompressionGlobals {
  RegionHandle wideOpenRegion = nullptr;
  /// Nothing may be called while it holds something of value.
  RegionHandle scratchRegion = nullptr;

  CompressedPixelsRoutine* compressedPixelsRoutine = nullptr;
  /// That routine answers nothing, and leaves its outcome here.
  Error lastDrawResult = Error::kNone;

  /// Makes the work in hand end with Error::kCodecAborted. Each call that begins new work clears it.
  bool progressCancelled = false;
};

inline ImageCompressionGlobals gGlobals;

/// The routine that serves one of the manager's calls.
template <int kNumber, typename Signature>
Signature* RoutineOf(Call<kImageCompressionManager, kNumber, Signature>) {
  return reinterpret_cast<Signature*>(core::GetImageCompressionTrapAddress(kNumber));
}

}  // namespace hvml::compression
