// What the raw decompressor tells the manager that it can do for one sequence.
#pragma once

#include "codecs/common/format_list.h"
#include "hvml/codec_records.h"

namespace hvml::codecs {

struct RawTask {
  PixelFormat source;
  PixelFormat destination;
  bool destinationIsGray;  ///< Eight bits, with the grey table.
  int mode;
  bool isGeneral;       ///< Flipped, rotated or in perspective.
  bool needsOffsetMap;  ///< Should the codec draw that itself: for more than a flip, or for a mask.
};

struct RawOffer {
  FormatList formats;
  uint32_t capabilities;
  int16_t wantedDepth;
  bool usesOffsetMap;
};

/// `capabilities` are the flags that are set already.
RawOffer NegotiateRaw(const RawTask& task, uint32_t capabilities);

}  // namespace hvml::codecs
