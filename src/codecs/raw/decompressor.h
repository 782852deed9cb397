// Draws uncompressed pixels: with a blitter where there is one, and otherwise with the imaging layer.
#pragma once

#include "codecs/common/band.h"
#include "codecs/common/color_tables.h"
#include "codecs/common/frame_queue.h"
#include "codecs/raw/band_geometry.h"
#include "codecs/raw/blitters/selection.h"
#include "codecs/raw/source_mapping.h"

namespace hvml::codecs {

class RawDecompressor {
 public:
  /// The subtype is the raw codec's type, or the one pixel format that the component is registered for.
  Error Start(FourCc subtype);
  PixelFormat FormatOfImage(const ImageDescription& image) const;

  Error Prepare(DecompressParams& params);
  Error Decompress(DecompressParams& params);
  FrameQueue& Queue() { return queue_; }

  // For the queue.
  void DrawFrame(int slot, const PixelMapRecord& destination) const { blits_[slot].Run(destination); }
  void HoldResources() { indexTable_.Hold(); }
  void ReleaseResources() { indexTable_.LetGo(); }

 private:
  /// A blitter with all that it needs but the destination's pixels, which are known only once they are locked.
  struct Blit {
    BlitRoutine routine;
    BlitRowsParams params;
    Point topLeft;
    bool readsPalette;

    void Run(const PixelMapRecord& destination) const;
  };

  /// One call of Decompress.
  struct Band {
    DecompressParams& params;
    PixelFormat format;
    BandGeometry geometry;
    int mode;
    TransformClass transform;
    Blit blit;  ///< Without a routine when the imaging layer has to draw.
    uint16_t completionFlags = kFrameDone | kCompletionKeepsCursor;
    bool isWithQueue = false;  ///< Which then reports it.

    /// The blit of the destination rows from `firstRow` to `endRow` of the band, from the rows of a piece of it, at
    /// `rows`. However it is cut, the walk is that of the whole band.
    Blit SliceOf(const uint8_t* rows, const Piece& piece, int firstRow, int endRow) const;
    /// The blit of the whole band, whose first row is at `rows`.
    Blit WholeOf(const uint8_t* rows) const;
  };

  Error Draw(Band& band);
  Error Measure(Band& band) const;
  bool FindColors(const Band& band);

  Error PlanBlit(Band& band);
  BlitRoutine ChooseBlitter(const Band& band) const;
  Error UpdateOffsetMap(const Band& band);

  Error HandToQueue(Band& band);
  Error DrawHere(Band& band);

  FourCc subtype_ = 0;
  FormatOffer offer_;
  ImageColors colors_;
  IndexTableUse indexTable_;

  bool usesOffsetMap_ = false;
  bool offsetMapIsMasked_ = false;
  SourceOffsetMap offsetMap_;

  std::array<Blit, FrameQueue::kSlots> blits_{};
  FrameQueue queue_{*this};
};

}  // namespace hvml::codecs
