/*
 * Declares the YUV compressor, whose only state is the byte count of the frame in progress.
 */
#pragma once

#include "hvml/codec_records.h"

namespace hvml::codecs::yuv {

class Compressor {
 public:
  static Error Prepare(CompressParams& params);
  Error Compress(CompressParams& params);

 private:
  Error WriteBand(CompressParams& params);

  uint32_t frameBytes_ = 0;
};

}  // namespace hvml::codecs::yuv
