#pragma once

#include <optional>

#include "codecs/common/band.h"
#include "codecs/common/color_tables.h"
#include "codecs/common/frame_queue.h"
#include "codecs/yuv/converters.h"
#include "codecs/yuv/rows.h"
#include "support/buffer.h"

namespace hvml::codecs::yuv {

/// Converts a frame that is in memory in one pass, by table; and one that is still being loaded row by row.
class Decompressor {
 public:
  Error Start() { return offer_.Allocate(); }
  Error Prepare(DecompressParams& params);
  Error Decompress(DecompressParams& params);
  FrameQueue& Queue() { return queue_; }

  // For the queue.
  void DrawFrame(int slot, const PixelMapRecord& destination) const;

 private:
  /// What the tables were built for.
  struct TableKey {
    PixelFormat format;
    int gamma;
    int32_t colorSeed;

    friend bool operator==(const TableKey&, const TableKey&) = default;
  };

  struct Frame {
    Conversion conversion;
    Rect rect;
  };

  Error PrepareForRows(DecompressParams& params);
  Error BuildTables(const TableKey& key);
  Result<Frame> FrameOf(const DecompressParams& params) const;
  Error HandToQueue(const DecompressParams& params);
  Error DrawHere(DecompressParams& params);
  Error DrawWhileLoading(DecompressParams& params);

  FormatOffer offer_;

  Conversion prepared_ = {};
  std::optional<TableKey> tableKey_;
  Ramp ramp_;
  Buffer<uint8_t> indexTable_;

  LumaGamma lumaGamma_;
  IndexTableUse cells_;

  std::array<Frame, FrameQueue::kSlots> queued_{};
  FrameQueue queue_{*this};
};

}  // namespace hvml::codecs::yuv
