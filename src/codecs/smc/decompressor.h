#pragma once

#include "codecs/common/band.h"
#include "codecs/common/color_tables.h"
#include "codecs/common/frame_queue.h"
#include "codecs/smc/decoder.h"

namespace hvml::codecs::smc {

class Decompressor {
 public:
  Error Start() { return offer_.Allocate(); }
  Error Prepare(DecompressParams& params);
  Error Decompress(DecompressParams& params);
  FrameQueue& Queue() { return queue_; }

  // For the queue.
  void DrawFrame(int slot, const PixelMapRecord& destination);

 private:
  /// All that drawing a band takes, so that nothing of it changes while it is queued.
  struct Band {
    FrameStream stream;
    bool resetsRings;
    int width;
    int rowsAbove;  ///< Block rows to pass over first.
    int rows;
    Rect rect;
    Drawing drawing;
  };

  Error ChooseDrawing(const DecompressParams& params);
  Error BeginBand(const DecompressParams& params);
  void ReachFirstRow(Band& band);
  Error HandToQueue(DecompressParams& params);
  Error DrawWhileLoading(DecompressParams& params);

  FormatOffer offer_;
  ImageColors colors_;
  IndexTableUse indexTable_;

  bool isPrepared_ = false;  ///< The band's drawing suits the destination.
  Band band_ = {};
  Rings rings_ = {};

  std::array<Band, FrameQueue::kSlots> queued_{};
  FrameQueue queue_{*this, {Error::kOutOfMemory, true}};
};

}  // namespace hvml::codecs::smc
