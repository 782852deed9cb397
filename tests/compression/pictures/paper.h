// Ports to draw into and pictures to play, for the tests of compressed pictures.
#pragma once

#include <string_view>
#include <vector>

#include "harness/worlds.h"
#include "hvml/pictures.h"

namespace hvml {

inline constexpr Rect kBox = RectOfSize(16, 12);
inline constexpr Rect kDoubleBox = RectOfSize(32, 24);
inline constexpr uint32_t kPaperColor = 0x808080;

inline uint32_t ColorAt(int h, int v) { return h * 0x100000 + v * 0x1400 + 0x40; }

struct Paper : TestWorld {
  explicit Paper(const Rect& bounds = kBox) : TestWorld(PixelFormat::kArgb, bounds) {
    Fill(kPaperColor);
    MakeCurrent();
  }

  std::vector<uint32_t> Colors() const {
    std::vector<uint32_t> colors;
    for (int v = 0; v < Bounds().bottom; ++v) {
      for (int h = 0; h < Bounds().right; ++h) colors.push_back(Rgb(h, v));
    }
    return colors;
  }
};

template <typename Drawing>
PictureHandle Recorded(Drawing draw, const Rect& frame = kBox) {
  Paper paper(frame);
  ClipPortToRect(&frame);
  const PictureHandle picture = StartPictureV1(&frame);
  draw();
  FinishPictureRecording();
  CHECK(paper.Rgb(frame.left + 1, frame.top + 1) == kPaperColor);
  return picture;
}

inline std::vector<uint32_t> Played(PictureHandle picture, const Rect& box = kBox) {
  Paper paper(box);
  PlayPicture(picture, &box);
  CHECK(GetImagingError() == Error::kNone);
  return paper.Colors();
}

inline std::string_view TextOf(PictureHandle picture) {
  return {reinterpret_cast<const char*>(*picture), static_cast<size_t>(HandleLogicalSize(picture))};
}

}  // namespace hvml
