// The part of a sequence's record that only compression uses.
#pragma once

#include "hvml/codec_records.h"
#include "imaging/scopes.h"

namespace hvml::compression {

struct CompressionState {
  CodecQuality spatialQuality = 0;
  CodecQuality temporalQuality = 0;  ///< 0 for key frames only.
  int32_t keyFrameRate = 0;
  int32_t framesSinceKeyFrame = 0;  ///< -1 before the first.
  DataRateRecord dataRate{};
  int32_t frameParameter = 0;
  FlushRecord flush{};

  ColorTableHandle sourceColorTable = nullptr;
  OwnedColorTable ownedColorTable;

  PixelMapHandle previousPixels = nullptr;  ///< The caller's previous frame.
  Rect previousRect{};
  OwnedWorld previousView;  ///< A world on those pixels.
  OwnedWorld previousBuffer;
  SequenceId previewSequence = nullptr;  ///< Decompresses each frame into the previous one. Closed with the sequence.

  CompressParams params{};

  // Where the current frame's results are to go; see DeliverCompressionResults.
  int32_t* sizeOut = nullptr;
  uint8_t* similarityOut = nullptr;
  uint8_t similarity = 0;  ///< Of the last frame whose results were delivered.
};

}  // namespace hvml::compression
