// Makes the rows of a scaled copy at the destination's size, by repeating or merging source pixels.
#pragma once

#include "pixels/axis_stepper.h"
#include "pixels/blit_job.h"
#include "pixels/pixel_conversion.h"
#include "support/result.h"

namespace hvml::pixels {

/// Its buffers are scratch memory, so it must not outlive the innermost ScratchMark.
class RowScaler {
 public:
  struct Stages {
    /// Merged pixels are averaged as 0xRRGGBB colours. Otherwise the largest index wins, which keeps dark detail.
    bool inColor;
    ConversionChain beforeMerging;
    ConversionChain afterMerging;
  };

  static Result<RowScaler> Build(const BlitJob& job, const Stages& stages);

  /// The pixels of the next row of the job's drawRect, from the top.
  PixelView NextRow();

 private:
  struct ColorSum {
    uint32_t red;
    uint32_t green;
    uint32_t blue;

    void Add(uint32_t color);
    uint32_t Average(uint32_t count) const;
  };

  RowScaler(const BlitJob& job, const Stages& stages);

  void ReadSourceRow(int y, PixelSpan pixels) const;
  void AverageSourceRows(SourceGroup rows);
  void KeepLargestOfSourceRows(SourceGroup rows);
  void StretchRow();
  void ShrinkRow();

  const BlitBitsDescription* source_;
  Stages stages_;
  AxisStepper rowStepper_;
  SourceGroup lastRows_ = {};
  bool shrinksColumns_;

  int firstColumn_ = 0;
  /// For each destination pixel, its part of sourceRow_. Empty when the width stays as it is.
  std::span<SourceGroup> columns_;
  PixelSpan sourceRow_;
  PixelSpan furtherRow_;
  std::span<ColorSum> sums_;
  PixelSpan scaledRow_;
};

}  // namespace hvml::pixels
