/*
 * Builds test images from small patches of noise and predicts, slowly and pixel by pixel, what
 * drawing them over a noisy background should leave. An image is kept twice, as packed bytes for
 * the code under test and as ARGB pixels for the prediction. To judge a drawing, a shown pixel is
 * mapped back into the image, and its colour must lie in the range that the image's nearby colours
 * can give over the background there. That background is computed again from its noise, so it
 * stays known after it is drawn over.
 */
#include "compression/sequences/scene.h"

#include <array>

#include "hvml/color.h"

namespace hvml {
namespace {

/// Images are made of patches, so that the middle of each comes out the same however it is sampled.
constexpr int kPatchSize = 3;

/// What the standard table of `depth` has for each colour that ColorFor answers.
uint32_t IndexOf(uint32_t rgb, ColorTableHandle table) {
  const auto entries = (*table)->Entries();
  const auto found =
      std::ranges::find(entries, rgb, [](const ColorTableEntry& entry) { return ArgbOf(entry.rgb) & kRgbBits; });
  REQUIRE(found != entries.end());
  return found - entries.begin();
}

int Channel(uint32_t pixel, int shift) { return pixel >> shift & 0xFF; }

/// One channel of a source pixel over the destination's.
int Combine(const Way& way, int source, int alpha, int behind, int shift) {
  const auto mix = [&](int weight) { return (source * weight + behind * (255 - weight)) / 255; };
  const int weight = Channel(ArgbOf(way.color), shift);
  const int showingThrough = behind * (255 - alpha) / 255;
  // Alpha 0 leaves the destination alone. Without this, kModeAlphaBlack would still add the
  // source: 40 over 100 would give 140.
  if (IsAlphaMode(way.mode) && alpha == 0) return behind;
  switch (WithoutDither(way.mode)) {
    case kModeAlphaStraight: return mix(alpha);
    // The source already has white mixed in, which is taken off first: with alpha 128, source 227
    // and 50 behind, 227 - 127 = 100, and 50 * 127 / 255 = 24 makes it 124.
    case kModeAlphaWhite: return std::max(source - (255 - alpha), 0) + showingThrough;
    case kModeAlphaBlack: return std::min(source + showingThrough, 255);
    case kModeAlphaOpColor: return mix(alpha * weight / 255);
    case kModeBlend: return mix(weight);
    default: return source;
  }
}

struct Range {
  int low = 255;
  int high = 0;

  void Add(int value) {
    if (value < low) low = value;
    if (value > high) high = value;
  }
};

/// All that mixing some pixels of an image can give.
class Mixtures {
 public:
  // `pixels` must hold at least one pixel and be at most kPatchSize each way, since a patch
  // between the corners of a larger one would be missed.
  Mixtures(const RawImage& image, const Rect& pixels) {
    // Patches are as large as the rectangle, so its corners have all of its colours.
    const int right = pixels.right - 1, bottom = pixels.bottom - 1;
    corners_ = {image.Argb(pixels.left, pixels.top), image.Argb(right, pixels.top), image.Argb(pixels.left, bottom),
                image.Argb(right, bottom)};
    for (const uint32_t pixel : corners_) alphas_.Add(Channel(pixel, 24));
  }

  // A mixture may take its alpha from one patch and its colour from another, so a corner's colour
  // is tried with alphas from the whole range, not just its own.
  Range Combined(const Way& way, int behind, int shift) const {
    Range range;
    const bool isOneColor = std::ranges::count(corners_, corners_[0]) == 4;
    for (const uint32_t pixel : corners_) {
      const int source = Channel(pixel, shift);
      const bool isKey = way.mode == kModeTransparent && (pixel & kRgbBits) == ArgbOf(way.color);
      range.Add(isKey ? behind : Combine(way, source, alphas_.low, behind, shift));
      if (isOneColor) break;
      if (!IsAlphaMode(way.mode)) continue;
      // Where the modes' arithmetic has its corners.
      for (const int alpha : {1, 255 - source, 255}) {
        // With alphas 0 to 255, source 200 and 100 behind, kModeAlphaWhite gives 100, 99, 78 and
        // 200 for alphas 0, 1, 55 and 255, so the ends alone would miss the lowest.
        range.Add(Combine(way, source, std::clamp(alpha, alphas_.low, alphas_.high), behind, shift));
      }
    }
    return range;
  }

 private:
  std::array<uint32_t, 4> corners_;
  Range alphas_;
};

// Takes the centre of a pixel back through the matrix, which must have an inverse. At twice the
// size and moved by 1, h = 4 gives (4.5 - 1) / 2 = 1.75, so source pixel 1. The shift rounds down,
// so h = 0 gives -0.25 and lands on -1, outside the image.
Point SourceOfCentre(const TransformMatrix3x3& matrix, int h, int v) {
  const auto& m = matrix.m;
  const int64_t x = h * kFixedOne + kFixedOne / 2 - m[2][0];
  const int64_t y = v * kFixedOne + kFixedOne / 2 - m[2][1];
  const int64_t scale = (int64_t{m[0][0]} * m[1][1] - int64_t{m[0][1]} * m[1][0]) / kFixedOne;
  return PointAt((x * m[1][1] - y * m[1][0]) / scale >> 16, (y * m[0][0] - x * m[0][1]) / scale >> 16);
}

}  // namespace

RawImage::RawImage(int depth, int width, int height, int colorDepth, int seed)
    : width_(width), height_(height), description_(AllocateRecordHandle<ImageDescription>()) {
  **description_.Get() = {
      .descriptionSize = sizeof(ImageDescription),
      .codecType = kRawCodecType,
      .width = static_cast<int16_t>(width),
      .height = static_cast<int16_t>(height),
      .horizontalResolution = kScreenResolution,
      .verticalResolution = kScreenResolution,
      .depth = static_cast<int16_t>(depth),
      .colorTableId = kNoColorTableId,
  };

  const int bits = BitsOfDepth(depth);
  const int rowBytes = bits == 24 ? 3 * width : (width * bits + 31) / 32 * 4;
  const int palette = std::min(depth > kGrayDepthBias ? 1 : bits, colorDepth);
  const OwnedHandleTo<ColorLookupTable> table(bits <= 8 ? GetColorTableById(depth) : nullptr);
  // The packing below only sets bits, so the bytes have to start as zero.
  data.resize(rowBytes * height);
  for (int v = 0; v < height; ++v) {
    for (int h = 0; h < width; ++h) {
      const uint32_t noise = Noise(h / kPatchSize, v / kPatchSize, seed);
      const uint32_t rgb = ColorFor(palette, noise);
      const uint32_t alpha = bits < 32 ? 0xFF : palette > 8 ? noise >> 24 : (noise >> 31) * 0xFF;
      pixels_.push_back(alpha << 24 | rgb);

      const uint32_t as555 = (rgb >> 9 & 0x7C00) | (rgb >> 6 & 0x3E0) | (rgb >> 3 & 0x1F);
      const uint32_t stored = table ? IndexOf(rgb, table.Get()) : bits == 16 ? as555 : pixels_.back();
      // The highest bit goes in first, so a 32-bit pixel lies in memory as alpha, red, green,
      // blue, which ClearAlpha relies on.
      for (int bit = 0; bit < bits; ++bit) {
        const int place = h * bits + bit;
        data[v * rowBytes + place / 8] |= (stored >> (bits - 1 - bit) & 1) << (7 - place % 8);
      }
    }
  }
}

Scene::Scene(PixelFormat format, const Rect& bounds) : TestWorld(format, bounds) {
  const int depth = Map().pixelSize;
  uint32_t indices[8];
  // Up to depth 8, ColorFor looks at no more than three bits of noise, so eight lookups serve
  // every pixel.
  for (uint32_t i = 0; i < 8 && depth <= 8; ++i) indices[i] = IndexOf(ColorFor(depth, i), Map().colorTable);
  Paint([&](int h, int v) {
    // The seed and the bits used here have to agree with Background, or untouched pixels would
    // count as flaws.
    const uint32_t noise = Noise(h, v, -1);
    return depth <= 8 ? indices[noise & 7] : depth == 16 ? noise & 0x7FFF : Background(h, v);
  });
  background_.assign(Row(bounds.top), Row(bounds.bottom));
}

uint32_t Scene::Background(int h, int v) const { return ColorFor(Map().pixelSize, Noise(h, v, -1)); }

void Scene::PaintBackground() { std::ranges::copy(background_, Map().baseAddress); }

bool Scene::IsUntouched() const { return std::equal(background_.begin(), background_.end(), Map().baseAddress); }

bool Scene::CouldShow(uint32_t rgb, int h, int v, const RawImage& image, const Way& way) const {
  const uint32_t behind = Background(h, v);
  const Rect source = way.source.IsEmpty() ? image.Bounds() : way.source;
  const Point centre = SourceOfCentre(way.matrix, h, v);
  if (!Contains(source, centre) || (way.mask && !IsPointInRegion(PointAt(h, v), way.mask))) return rgb == behind;

  // Only at its actual size is an image taken pixel for pixel. Otherwise a neighbour may be taken, or mixed in; and the
  // outermost pixels of a flipped or turned image may be left out.
  const Fixed across = way.matrix.m[0][0], down = way.matrix.m[1][1];
  const int slack = across == kFixedOne && down == kFixedOne ? 0 : 1;
  const Rect around = Inset(RectOf(centre.v, centre.h, centre.v + 1, centre.h + 1), -slack, -slack);
  if ((across <= 0 || down <= 0) && !Contains(source, around) && rgb == behind) return true;

  // The centre lies in the source, so this is never empty, and it is at most three pixels each
  // way, as Mixtures needs.
  const Mixtures mixtures(image, Intersection(around, source));
  const int depth = Map().pixelSize;
  const int tolerance = depth <= 8 ? 60 : depth == 16 ? 17 : 2;
  // Channels are judged apart, so a pixel with red from one patch and blue from another passes.
  const auto fits = [&](int shift) {
    const Range range = mixtures.Combined(way, Channel(behind, shift), shift);
    return Channel(rgb, shift) >= range.low - tolerance && Channel(rgb, shift) <= range.high + tolerance;
  };
  return fits(16) && fits(8) && fits(0);
}

std::string Scene::Flaw(const RawImage& image, const Way& way) const {
  for (int v = Bounds().top; v < Bounds().bottom; ++v) {
    for (int h = Bounds().left; h < Bounds().right; ++h) {
      if (CouldShow(Rgb(h, v) & kRgbBits, h, v, image, way)) continue;
      char text[64];
      std::snprintf(text, sizeof text, "%06X at %d, %d over %06X", Rgb(h, v) & kRgbBits, h, v, Background(h, v));
      return text;
    }
  }
  return {};
}

}  // namespace hvml
