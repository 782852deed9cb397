/*
 * Compresses 8-bit frames; the encoder and the output carry a frame's state from one band to the
 * next.
 */
#pragma once

#include "codecs/common/frame_output.h"
#include "codecs/smc/encoder.h"

namespace hvml::codecs::smc {

class Compressor {
 public:
  static Error Prepare(CompressParams& params);
  Error Compress(CompressParams& params);

 private:
  Error WriteBand(CompressParams& params);

  Encoder encoder_;
  FrameOutput output_;
};

}  // namespace hvml::codecs::smc
