// Ports to draw into and pictures to play, for the tests of compressed pictures.
#pragma once

#include <cstring>
#include <string_view>
#include <vector>

#include "harness/resource_files.h"
#include "harness/worlds.h"
#include "hvml/pictures.h"
#include "hvml/transfer_modes.h"
#include "support/byte_order.h"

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

/// The opcode of an indexed image of kBox in 8 bits, its rows stored as literal runs, and the picture's end. Its table
/// holds `colors` under its seed; the first entry's value is `firstValue` and every other's its index.
inline Bytes IndexedImageOpcode(uint32_t storedTableWord, uint32_t seed, const RgbColor (&colors)[256],
                                uint16_t firstValue, int (*paint)(int, int)) {
  constexpr uint16_t kPackedBitsRect = 0x0098, kEnd = 0x00FF;
  constexpr uint16_t kPixelMapRows = 0x8000;  // In the row bytes: a pixel map, not a bit map.
  constexpr uint32_t kSeventyTwoDpi = 72 << 16;
  constexpr int kWidth = kBox.Width(), kHeight = kBox.Height(), kDepth = 8, kEntries = 256;
  BigEndian image;
  image.U16(kPackedBitsRect).U16(kPixelMapRows | kWidth).Raw(StoredRect(kBox).bytes);
  image.U16(0).U16(0).U32(0).U32(kSeventyTwoDpi).U32(kSeventyTwoDpi).U16(0).U16(kDepth).U16(1).U16(kDepth).U32(0);
  image.U32(storedTableWord).U32(0);
  image.U32(seed).U16(0).U16(kEntries - 1);
  for (int index = 0; index < kEntries; ++index) {
    const RgbColor& color = colors[index];
    image.U16(index == 0 ? firstValue : index).U16(color.red).U16(color.green).U16(color.blue);
  }
  for (int side = 0; side < 2; ++side) image.Raw(StoredRect(kBox).bytes);
  image.U16(kModeCopy);
  for (int v = 0; v < kHeight; ++v) {
    image.U8(1 + kWidth).U8(kWidth - 1);
    for (int h = 0; h < kWidth; ++h) image.U8(paint(h, v));
  }
  return image.U16(kEnd).bytes;
}

/// A picture of these bytes, with its size word set to their count.
inline PictureHandle PictureFromBytes(std::string bytes) {
  StoreBig<uint16_t>(bytes.data(), static_cast<uint16_t>(bytes.size()));
  const PictureHandle picture = AllocateHandle(bytes.size()).As<PictureRecord>();
  std::memcpy(*picture, bytes.data(), bytes.size());
  return picture;
}

}  // namespace hvml
