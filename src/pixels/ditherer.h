// Error diffusion: half of what a pixel gets wrong goes to the next pixel, and the rest to the pixel below.
#pragma once

#include "pixels/blit_job.h"
#include "pixels/mask_rows.h"

namespace hvml::pixels {

/// Its buffers are scratch memory, so it must not outlive the innermost ScratchMark.
class Ditherer {
 public:
  /// For a destination of at most 16 bits; `destinationColors` are the 0xRRGGBB colours of an indexed one. A plain copy
  /// onto greys diffuses brightness alone.
  static Result<Ditherer> Build(const BlitJob& job, const PixelTable& destinationColors, bool isPlainCopy);

  /// Destination pixels for the next row of the job's drawRect. Only those in `runs` count, and no error crosses the
  /// others. Rows are walked to the right and to the left in turn.
  PixelSpan DitherRow(PixelView colors, RunList runs);

 private:
  /// Red, green and blue; or brightness, in the first.
  using PixelError = std::array<int16_t, 3>;
  enum class Method { kIndexed, kSixteenBit, kGray, kOneBit };

  template <Method kMethod>
  void DitherRun(PixelView colors, int first, int end);
  template <Method kMethod>
  uint32_t DitherPixel(uint32_t color, PixelError& carry, PixelError& below) const;

  void (Ditherer::*ditherRun_)(PixelView colors, int first, int end) = nullptr;
  InverseLookup inverse_;
  const PixelTable* destinationColors_ = nullptr;
  int left_ = 0;
  bool leftward_ = false;
  std::span<PixelError> errors_;
  PixelSpan pixels_;
};

}  // namespace hvml::pixels
