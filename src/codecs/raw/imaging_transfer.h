// Draws a raw band with the imaging layer, which is slower than a blitter but knows every format and mode.
#pragma once

#include "codecs/raw/band_geometry.h"
#include "hvml/codec_records.h"
#include "imaging/scopes.h"

namespace hvml::codecs {

/// While it lives, the port has no drawing routines of its own, and for a copy it draws black on white.
class ImagingTransfer : Pinned {
 public:
  ImagingTransfer(const DecompressParams& params, int mode);
  ~ImagingTransfer();

  /// Describes the source, and makes a region of the mask if it came only as bits.
  Error Prepare(const BandGeometry& band, PixelFormat format, ColorTableHandle colors);

  /// Draws the band from its rows at `frame`.
  void Draw(const uint8_t* frame);

 private:
  const DecompressParams& params_;
  const int16_t mode_;
  PixelMapRecord source_{};
  PixelMapRecord destination_;
  Rect from_{};
  Rect to_{};
  OwnedRegion maskFromBits_;

  ColorDrawingRoutineTable* savedRoutines_ = nullptr;
  RgbColor savedFore_;
  RgbColor savedBack_;
};

}  // namespace hvml::codecs
