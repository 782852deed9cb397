/*
 * Puts one walk over the coded lines to three uses: drawing, setting mask bits and testing a
 * point. Each use moves the decoder's stream on, so a caller that still needs the lines must work
 * on a copy.
 */
#include "codecs/rle/decoder.h"

#include "codecs/rle/band_walk.h"

namespace hvml::codecs::rle {

void Decoder::Draw(const Drawing& drawing, const Canvas& canvas, int topLine, int endLine) {
  if (!firstDrawnLine_ && endLine > std::max(nextLine_, topLine)) firstDrawnLine_ = std::max(nextLine_, topLine);
  if (drawing.painter) return drawing.painter(*this, drawing, canvas, topLine, endLine);
  // Without a painter the lines are still read, or the next band would start at the wrong place in
  // the stream.
  Walk(endLine, endLine, [](int) { return [](const Run&) {}; });
}

void Decoder::DrawShape(const MaskBits& mask, int topLine, int endLine) {
  Walk(topLine, std::min(endLine, topLine + mask.height), [&](int line) {
    return [&, line](const Run& run) {
      const int end = std::min({(run.first + run.count) * layout_.pixelsPerUnit, layout_.width, mask.width});
      uint8_t* row = mask.bits + (line - topLine) * mask.rowBytes;
      for (int x = run.first * layout_.pixelsPerUnit; x < end; ++x) detail::Bits::Put(row, x, 1);
    };
  });
}

uint8_t Decoder::HitTest(Point point) {
  uint8_t hit = 0;
  const auto test = [&](const Run& run) {
    const int offset = point.h - run.first * layout_.pixelsPerUnit;
    if (offset < 0 || offset >= run.count * layout_.pixelsPerUnit) return;
    // A repeat run holds a single unit, so at 8 bits offset 6 takes its byte 2.
    hit = layout_.depth == 8 ? run.units[run.repeats ? offset % layout_.pixelsPerUnit : offset] : 1;
  };
  Walk(point.v, point.v + 1, [&](int) { return test; });
  return hit;
}

}  // namespace hvml::codecs::rle
