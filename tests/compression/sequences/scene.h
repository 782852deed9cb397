// Hand-built frames, a sequence that draws them, and a slow model of what it should draw.
#pragma once

#include "core/handles.h"
#include "harness/worlds.h"
#include "hvml/sequences.h"

namespace hvml {

constexpr TransformMatrix3x3 Affine(double a, double b, double c, double d, int dh, int dv) {
  const auto fixed = [](double x) { return static_cast<Fixed>(x * kFixedOne); };
  return {{{fixed(a), fixed(b), 0}, {fixed(c), fixed(d), 0}, {fixed(dh), fixed(dv), kFractOne}}};
}
constexpr TransformMatrix3x3 MovedBy(int dh, int dv) { return Affine(1, 0, 0, 1, dh, dv); }

constexpr RgbColor RgbColorOf(uint32_t pixel) {
  const auto wide = [](uint32_t channel) { return static_cast<uint16_t>(channel * 0x101); };
  return {wide(RedOf(pixel)), wide(GreenOf(pixel)), wide(BlueOf(pixel))};
}

/// Scatters the bits of a position.
constexpr uint32_t Noise(int h, int v, int seed) {
  uint32_t x = (h + 101u * v + 7919u * seed + 1) * 2654435761u;
  x = (x ^ x >> 15) * 2246822519u;
  return x ^ x >> 13;
}

/// A colour that survives the standard colour table of `depth` bits.
constexpr uint32_t ColorFor(int depth, uint32_t noise) {
  if (depth < 8) return noise & 1 ? kRgbBits : 0;
  if (depth == 8) return (noise & 1 ? 0xFF0000 : 0) | (noise & 2 ? 0xFF00 : 0) | (noise & 4 ? 0xFF : 0);
  return Rgb555ToArgb(noise & 0x7FFF) & kRgbBits;
}

/// An uncompressed frame with its description.
class RawImage {
 public:
  /// Its colours are those that `colorDepth` bits can show as well as its own depth.
  RawImage(int depth, int width, int height, int colorDepth = 32, int seed = 0);

  /// Of a 32-bit image.
  void ClearAlpha() {
    for (size_t i = 0; i < data.size(); i += 4) data[i] = 0;
  }

  ImageDescriptionHandle Description() const { return description_.Get(); }
  Rect Bounds() const { return RectOfSize(width_, height_); }
  uint32_t Argb(int h, int v) const { return pixels_[v * width_ + h]; }

  Bytes data;

 private:
  int width_;
  int height_;
  std::vector<uint32_t> pixels_;
  OwnedHandleTo<ImageDescription> description_;
};

/// How a frame is to be drawn.
struct Way {
  TransformMatrix3x3 matrix = kIdentityMatrix;
  int16_t mode = kModeCopy;
  RgbColor color{};
  RegionHandle mask = nullptr;
  Rect source{};  ///< Empty for the whole image.
};

/// A world with a busy background, which knows what it should show.
class Scene : public TestWorld {
 public:
  explicit Scene(PixelFormat format, const Rect& bounds = {-2, -3, 30, 37});

  void PaintBackground();

  /// The first pixel that is not as `image`, drawn in this way over the background, should leave it; empty for none.
  std::string Flaw(const RawImage& image, const Way& way) const;
  bool IsUntouched() const;

 private:
  uint32_t Background(int h, int v) const;
  bool CouldShow(uint32_t rgb, int h, int v, const RawImage& image, const Way& way) const;

  Bytes background_;
};

class TestSequence : Pinned {
 public:
  TestSequence(ImageDescriptionHandle description, ColorDrawingPort* port, const Way& way = {},
               Component codec = Component::kNone) {
    REQUIRE(OpenDecompressionSequence(&id_, description, port, nullptr, way.source.IsEmpty() ? nullptr : &way.source,
                                      &way.matrix, way.mode, way.mask, 0, kQualityNormal, codec) == Error::kNone);
    SetSequenceTransferMode(id_, way.mode, &way.color);
  }
  ~TestSequence() { CloseSequence(id_); }

  operator SequenceId() const { return id_; }

  Error Draw(ByteView frame, uint16_t callerFlags = 0, const CompletionRecord* completion = nullptr,
             const FrameTimeRecord* when = nullptr) {
    return DecompressNextFrameTimed(id_, frame.data(), frame.size(), callerFlags, &outFlags, completion, when);
  }

  uint16_t outFlags = 0;

 private:
  SequenceId id_ = nullptr;
};

}  // namespace hvml
