// Stores the pixels of a map as a raw frame of the description's depth.
#pragma once

#include "codecs/common/color_tables.h"
#include "codecs/raw/blitters/blit_rows.h"

namespace hvml::codecs {

class RawCompressor {
 public:
  Error Prepare(CompressParams& params);
  Error Compress(CompressParams& params);

 private:
  struct Band;

  Error Store(CompressParams& params);
  Error StoreRows(CompressParams& params, const Band& band);
  void Convert(const Band& band, int firstRow, int rows, uint8_t* output);
  BlitRoutine ChooseBlitter(const CompressParams& params, int mode);
  Error ReadyWorld(const CompressParams& params, int rowBytes);

  /// Over the output, for the imaging layer to draw into and to find colours in.
  OwnedWorld world_;
  IndexTableUse indexTable_;
};

}  // namespace hvml::codecs
