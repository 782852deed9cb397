/*
 * Holds the state that bands of one image share and the frames that wait in the queue. The queue
 * calls back into DrawFrame with a slot number, which picks the matching entry of scheduled_.
 */
#pragma once

#include "codecs/common/band.h"
#include "codecs/common/color_tables.h"
#include "codecs/common/frame_queue.h"
#include "codecs/rle/decoder.h"
#include "support/buffer.h"

namespace hvml::codecs::rle {

class Decompressor {
 public:
  Error Start() { return offer_.Allocate(); }
  Error Prepare(DecompressParams& params);
  Error Decompress(DecompressParams& params);
  FrameQueue& Queue() { return queue_; }

  // For the queue.
  void DrawFrame(int slot, const PixelMapRecord& destination);
  void HoldResources() { indexTable_.Hold(); }
  void ReleaseResources() { indexTable_.LetGo(); }

 private:
  // The decoder and drawing are copies, so decoder_ may go on to another frame. The drawing's
  // pointers still lead to the shared index table and mask.
  struct ScheduledFrame {
    Decoder decoder;
    Drawing drawing;
    Rect rect;
    int height;
  };

  Error BeginBand(DecompressParams& params);
  Error ChooseDrawing(const DecompressParams& params, const Layout& layout);
  Error KeepMask(const BitMapRecord* mask);
  Error BeginFrame(const DecompressParams& params, const Layout& layout);
  Error DrawNow(DecompressParams& params);
  Error Schedule(const DecompressParams& params);

  FormatOffer offer_;
  ImageColors colors_;
  IndexTableUse indexTable_;
  Buffer<uint8_t> maskBits_;

  bool isPrepared_ = false;  ///< `drawing_` suits the destination.
  Drawing drawing_ = {};
  Decoder decoder_;
  int frameClass_ = 0;

  std::array<ScheduledFrame, FrameQueue::kSlots> scheduled_{};
  // Declared last, so it is destroyed first, while the slots, mask and table that it calls back
  // for still exist.
  FrameQueue queue_{*this, {Error::kOutOfMemory, true}};
};

}  // namespace hvml::codecs::rle
