// The walk over a band's coded lines, for the painters to build their strokes into.
#pragma once

#include "codecs/rle/decoder.h"
#include "support/pixel_format.h"

namespace hvml::codecs::rle {
namespace detail {

using Bits = Pixels<PixelFormat::kIndexed1>;

/// The first column from `x` on, and before `end`, whose bit is not `bit`.
inline int EndOfStretch(const uint8_t* row, int x, int end, bool bit) {
  const uint8_t wholeByte = bit ? 0xFF : 0;
  while (x < end && Bits::Fetch(row, x) == bit) x += x % 8 == 0 && row[x / 8] == wholeByte ? 8 : 1;
  return std::min(x, end);
}

/// Calls `draw(left, right)` for each stretch of a row that the mask lets through.
inline void ThroughMask(const MaskBits& mask, int y, int left, int right, auto draw) {
  if (y >= mask.height) return;
  const uint8_t* row = mask.bits + y * mask.rowBytes;
  right = std::min(right, mask.width);
  while ((left = EndOfStretch(row, left, right, false)) < right) {
    const int end = EndOfStretch(row, left, right, true);
    draw(std::exchange(left, end), end);
  }
}

/// Draws the runs of a line on one row, as far as the image, the canvas and the mask allow. Without a mask the
/// painter's address never leaves it, so that it stays in registers while pixels are written.
template <void (*kPaint)(const Stroke&), bool kMasked>
class RowPainter {
 public:
  RowPainter(const Drawing& drawing, const Canvas& canvas, const Layout& layout, int y, int ditherRow)
      : mask_(drawing.mask), y_(y), unitWidth_(layout.pixelsPerUnit * drawing.scale), firstColumn_(canvas.firstColumn) {
    if (y < canvas.top || y >= canvas.bottom) return;
    left_ = canvas.left;
    right_ = std::min(canvas.right, layout.width * drawing.scale);
    stroke_ = {.row = canvas.Row(y), .ditherRow = ditherRow, .entries = drawing.entries};
  }

  [[gnu::always_inline]] void operator()(const Run& run) {
    const int start = run.first * unitWidth_;
    const int left = std::max(start, left_), right = std::min(start + run.count * unitWidth_, right_);
    if (left >= right) return;
    stroke_.units = run.units;
    stroke_.repeats = run.repeats;
    if constexpr (kMasked) {
      ThroughMask(mask_, y_, left, right, [&](int from, int to) { Paint(start, from, to); });
    } else {
      Paint(start, left, right);
    }
  }

 private:
  [[gnu::always_inline]] void Paint(int start, int from, int to) {
    stroke_.column = firstColumn_ + from;
    stroke_.count = to - from;
    stroke_.skipped = from - start;
    kPaint(stroke_);  // Known here, and so drawn in place.
  }

  const MaskBits& mask_;
  int y_;
  int unitWidth_;
  int firstColumn_;
  int left_ = 0;
  int right_ = 0;
  Stroke stroke_ = {};
};

}  // namespace detail

template <typename Visitor>
void Decoder::Walk(int topLine, int endLine, Visitor visitorOf) {
  // A local copy can stay in registers while pixels are written.
  FrameStream stream = stream_;
  for (; nextLine_ < std::min(endLine, endLine_); ++nextLine_) {
    const bool wasCoded = nextLine_ < topLine ? WalkLine(stream, layout_, [](const Run&) {})
                                              : WalkLine(stream, layout_, visitorOf(nextLine_));
    if (!wasCoded) endLine_ = nextLine_;
  }
  stream_ = stream;
}

template <void (*kPaint)(const Stroke&)>
void Decoder::DrawWith(const Drawing& drawing, const Canvas& canvas, int topLine, int endLine) {
  if (drawing.mask.bits) return DrawRows<kPaint, true>(drawing, canvas, topLine, endLine);
  DrawRows<kPaint, false>(drawing, canvas, topLine, endLine);
}

template <void (*kPaint)(const Stroke&), bool kMasked>
void Decoder::DrawRows(const Drawing& drawing, const Canvas& canvas, int topLine, int endLine) {
  const int scale = drawing.scale;
  const int firstVisible = topLine + canvas.top / scale;
  const auto rowPainter = [&](int line, int half) {
    const int y = (line - topLine) * scale + half;
    const int linesDrawn = line - firstDrawnLine_.value_or(line);
    const int ditherRow = scale == 1 ? linesDrawn : layout_.depth == 16 ? linesDrawn % 2 + 2 * half : half;
    return detail::RowPainter<kPaint, kMasked>(drawing, canvas, layout_, y, ditherRow);
  };
  if (scale == 1) return Walk(firstVisible, endLine, [&](int line) { return rowPainter(line, 0); });
  Walk(firstVisible, endLine, [&](int line) {
    return
        [upper = rowPainter(line, 0), lower = rowPainter(line, 1)](const Run& run) mutable { upper(run), lower(run); };
  });
}

/// The painter that walks a band with `kPaint` for its strokes.
template <void (*kPaint)(const Stroke&)>
void PaintBand(Decoder& decoder, const Drawing& drawing, const Canvas& canvas, int topLine, int endLine) {
  decoder.DrawWith<kPaint>(drawing, canvas, topLine, endLine);
}

}  // namespace hvml::codecs::rle
