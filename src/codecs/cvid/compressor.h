/*
 * Holds the encoder that Prepare makes and Compress needs, kept from frame to frame.
 */
#pragma once

#include "codecs/cvid/encoder.h"
#include "core/handles.h"

namespace hvml::codecs::cvid {

class Compressor {
 public:
  Error Prepare(CompressParams& params);
  Error Compress(CompressParams& params);

 private:
  OwnedObject<Encoder> encoder_;
};

}  // namespace hvml::codecs::cvid
