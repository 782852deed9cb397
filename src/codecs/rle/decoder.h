#pragma once

#include <optional>

#include "codecs/common/canvas.h"
#include "codecs/rle/format.h"
#include "codecs/rle/painters.h"

namespace hvml::codecs::rle {

/// A bit for each pixel of a band, the leftmost in a byte's top bit.
struct MaskBits {
  uint8_t* bits;
  int rowBytes;
  int width;
  int height;
};

/// How a band is drawn.
struct Drawing {
  Painter painter;  ///< Null to draw nothing.
  int scale;        ///< 1 or 2.
  const uint32_t* entries;
  MaskBits mask;  ///< Without bits, every pixel is drawn.
};

/// Works through the lines of one frame, from the top. A copy goes on by itself from the same place.
class Decoder {
 public:
  Decoder() = default;
  Decoder(const FrameStream& stream, const Layout& layout, const FrameHeader& header)
      : stream_(stream), layout_(layout), nextLine_(header.startLine), endLine_(header.startLine + header.lineCount) {}

  /// Draws the coded lines above `endLine` that have not been passed yet. `topLine` is the one at the canvas's top.
  void Draw(const Drawing& drawing, const Canvas& canvas, int topLine, int endLine);

  /// Sets the bits of the pixels that Draw would draw.
  void DrawShape(const MaskBits& mask, int topLine, int endLine);

  /// 0 where nothing is drawn; otherwise 1, or at 8 bits the index that is drawn.
  uint8_t HitTest(Point point);

  FrameStream& Stream() { return stream_; }

  /// Draw with the strokes of one painter; see band_walk.h.
  template <void (*kPaint)(const Stroke&)>
  void DrawWith(const Drawing& drawing, const Canvas& canvas, int topLine, int endLine);

 private:
  template <void (*kPaint)(const Stroke&), bool kMasked>
  void DrawRows(const Drawing& drawing, const Canvas& canvas, int topLine, int endLine);

  /// Hands the runs of each line from `topLine` on to `visitorOf(line)`.
  template <typename Visitor>
  void Walk(int topLine, int endLine, Visitor visitorOf);

  FrameStream stream_;
  Layout layout_ = {};
  int nextLine_ = 0;
  int endLine_ = 0;
  std::optional<int> firstDrawnLine_;
};

}  // namespace hvml::codecs::rle
