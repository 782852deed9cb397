/*
 * Declares a compressor that keeps one Encoder, which turns rows into runs, and one FrameOutput as
 * members, so both last from one call to the next.
 */
#pragma once

#include "codecs/common/frame_output.h"
#include "codecs/rle/encoder.h"

namespace hvml::codecs::rle {

Result<int32_t> MaxFrameBytes(const Rect& rect, int depthNumber, const SequenceDataSource* sources);

class Compressor {
 public:
  // Static, so it can't touch the encoder or output that a Compress call works with.
  static Error Prepare(CompressParams& params);
  Error Compress(CompressParams& params);

 private:
  Error WriteBand(CompressParams& params);
  Error BeginFrame(const CompressParams& params, const Layout& layout);
  Error WriteImageMap(const SequenceDataSource* sources);
  void WriteChangedLines(const Rows& source, const Rows* previous, int height);
  Error WriteEveryLine(const CompressParams& params, const Rows& source, const Rows* previous, int lines);

  Encoder encoder_;
  FrameOutput output_;
  size_t chunkBytes_ = 0;
  int64_t codedUnits_ = 0;
};

}  // namespace hvml::codecs::rle
