#include "codecs/rle/decoder.h"

#include "support/pixel_format.h"

namespace hvml::codecs::rle {
namespace {

using Bits = Pixels<PixelFormat::kIndexed1>;

/// The first column from `x` on, and before `end`, whose bit is not `bit`.
int EndOfStretch(const uint8_t* row, int x, int end, bool bit) {
  const uint8_t wholeByte = bit ? 0xFF : 0;
  while (x < end && Bits::Fetch(row, x) == bit) x += x % 8 == 0 && row[x / 8] == wholeByte ? 8 : 1;
  return std::min(x, end);
}

/// Calls `draw(left, right)` for each stretch of a row that the mask lets through.
void ThroughMask(const MaskBits& mask, int y, int left, int right, auto draw) {
  if (y >= mask.height) return;
  const uint8_t* row = mask.bits + y * mask.rowBytes;
  right = std::min(right, mask.width);
  while ((left = EndOfStretch(row, left, right, false)) < right) {
    const int end = EndOfStretch(row, left, right, true);
    draw(std::exchange(left, end), end);
  }
}

}  // namespace

template <typename OnRun>
void Decoder::Walk(int topLine, int endLine, OnRun onRun) {
  for (; nextLine_ < std::min(endLine, endLine_); ++nextLine_) {
    const int line = nextLine_;
    const bool wasCoded = line < topLine ? WalkLine(stream_, layout_, [](const Run&) {})
                                         : WalkLine(stream_, layout_, [&](const Run& run) { onRun(line, run); });
    if (!wasCoded) endLine_ = line;
  }
}

void Decoder::Draw(const Drawing& drawing, const Canvas& canvas, int topLine, int endLine) {
  if (!drawing.painter) return Walk(endLine, endLine, [](int, const Run&) {});
  if (!firstDrawnLine_ && endLine > std::max(nextLine_, topLine)) firstDrawnLine_ = std::max(nextLine_, topLine);

  const int scale = drawing.scale;
  const int unitWidth = layout_.pixelsPerUnit * scale;
  const int rightEdge = std::min(canvas.right, layout_.width * scale);
  Walk(topLine, endLine, [&](int line, const Run& run) {
    const int start = run.first * unitWidth;
    const int left = std::max(start, canvas.left), right = std::min(start + run.count * unitWidth, rightEdge);
    for (int half = 0; half < scale && left < right; ++half) {
      const int y = (line - topLine) * scale + half;
      if (y < canvas.top || y >= canvas.bottom) continue;

      const int linesDrawn = line - *firstDrawnLine_;
      const int ditherRow = scale == 1 ? linesDrawn : layout_.depth == 16 ? linesDrawn % 2 + 2 * half : half;
      const auto draw = [&](int from, int to) {
        drawing.painter({canvas.Row(y), canvas.firstColumn + from, to - from, run.units, from - start, run.repeats,
                         ditherRow, drawing.entries});
      };
      drawing.mask.bits ? ThroughMask(drawing.mask, y, left, right, draw) : draw(left, right);
    }
  });
}

void Decoder::DrawShape(const MaskBits& mask, int topLine, int endLine) {
  Walk(topLine, std::min(endLine, topLine + mask.height), [&](int line, const Run& run) {
    const int end = std::min({(run.first + run.count) * layout_.pixelsPerUnit, layout_.width, mask.width});
    uint8_t* row = mask.bits + (line - topLine) * mask.rowBytes;
    for (int x = run.first * layout_.pixelsPerUnit; x < end; ++x) Bits::Put(row, x, 1);
  });
}

uint8_t Decoder::HitTest(Point point) {
  uint8_t hit = 0;
  Walk(point.v, point.v + 1, [&](int, const Run& run) {
    const int offset = point.h - run.first * layout_.pixelsPerUnit;
    if (offset < 0 || offset >= run.count * layout_.pixelsPerUnit) return;
    hit = layout_.depth == 8 ? run.units[run.repeats ? offset % layout_.pixelsPerUnit : offset] : 1;
  });
  return hit;
}

}  // namespace hvml::codecs::rle
