#pragma once

#include <optional>

#include "codecs/common/band.h"
#include "codecs/common/color_tables.h"
#include "codecs/common/frame_queue.h"
#include "codecs/yuv/converters.h"
#include "codecs/yuv/rows.h"
#include "codecs/yuv/table_cache.h"
#include "support/buffer.h"

namespace hvml::codecs::yuv {

/// Converts a frame that is in memory in one pass, by table; and one that is still being loaded row by row.
class Decompressor {
 public:
  Decompressor() = default;
  Decompressor(const Decompressor&) = delete;
  ~Decompressor() {
    queue_.Flush();  // Queued frames read the tables.
    ReleaseTables();
  }

  /// `tables` are shared with the other instances, and outlive this one.
  Error Start(TableCache& tables) {
    tables_ = &tables;
    return offer_.Allocate();
  }
  Error Prepare(DecompressParams& params);
  Error Decompress(DecompressParams& params);
  FrameQueue& Queue() { return queue_; }

  // For the queue.
  void DrawFrame(int slot, const PixelMapRecord& destination) const;

 private:
  /// What the tables in use were made for.
  struct TablesFor {
    PixelFormat format;
    int gamma;
    int32_t colorSeed;

    friend bool operator==(const TablesFor&, const TablesFor&) = default;
  };

  struct Frame {
    Conversion conversion;
    Rect rect;
  };

  Error PrepareForRows(DecompressParams& params);
  Error UseTables(const TablesFor& key);
  Error AcquireTables(const TablesFor& key);
  void ReleaseTables();
  Result<Frame> FrameOf(const DecompressParams& params) const;
  Error HandToQueue(const DecompressParams& params);
  Error DrawHere(DecompressParams& params);
  Error DrawWhileLoading(DecompressParams& params);

  FormatOffer offer_;

  Conversion prepared_ = {};
  std::optional<TablesFor> tablesFor_;
  TableCache* tables_ = nullptr;
  TableUse ramp_;   ///< Or the luma cells, for kIndexed8.
  TableUse other_;  ///< The chroma terms, or for kIndexed8 the index table.

  LumaGamma lumaGamma_;
  IndexTableUse cells_;

  std::array<Frame, FrameQueue::kSlots> queued_{};
  FrameQueue queue_{*this};
};

}  // namespace hvml::codecs::yuv
