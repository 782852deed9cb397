/*
 * Colours become destination pixels through one DitherRun instantiation, which Build picks and
 * DitherRow calls for each visible run. DitherPixel adds the errors left by its neighbours,
 * chooses a pixel and hands the new error on. The error buffer and the walking direction carry
 * over between calls, so rows must come in order from the top, one call for each.
 */
#include "pixels/ditherer.h"

#include "pixels/scratch_stack.h"
#include "support/pixel_format.h"

namespace hvml::pixels {
namespace {

constexpr int kBrightest = 255;
constexpr uint32_t kBitsKeptBy555 = 0xF8F8F8;

// Clamping before the error is measured keeps errors within 255 either way, so they cannot build
// up or overflow int16_t.
int Corrected(uint32_t component, int carry, int below) {
  return std::clamp(static_cast<int>(component) + carry + below, 0, kBrightest);
}

// The shift rounds down and the subtraction keeps the remainder, so nothing is lost: 5 splits into
// 2 and 3, -5 into -3 and -2.
void Diffuse(int wanted, uint32_t shown, int16_t& carry, int16_t& below) {
  const int error = wanted - static_cast<int>(shown);
  carry = static_cast<int16_t>(error >> 1);
  below = static_cast<int16_t>(error - carry);
}

}  // namespace

// `below` comes in holding the error from the row above and leaves holding the one for the row
// underneath, so a single buffer serves both.
template <Ditherer::Method kMethod>
uint32_t Ditherer::DitherPixel(uint32_t color, PixelError& carry, PixelError& below) const {
  if constexpr (kMethod == Method::kGray || kMethod == Method::kOneBit) {
    const int level = Corrected(LuminanceSum(RedOf(color), GreenOf(color), BlueOf(color)) >> 4, carry[0], below[0]);
    const uint32_t pixel = kMethod == Method::kGray ? inverse_.grayLevels[level] : level <= kBrightest / 2;
    // A set one-bit pixel shows as black: level 100 gives pixel 1, shown 0, and an error split
    // into 50 and 50.
    const uint32_t shown = kMethod == Method::kGray ? BlueOf((*destinationColors_)[pixel]) : pixel ? 0 : kBrightest;
    Diffuse(level, shown, carry[0], below[0]);
    return pixel;
  } else {
    const int red = Corrected(RedOf(color), carry[0], below[0]);
    const int green = Corrected(GreenOf(color), carry[1], below[1]);
    const int blue = Corrected(BlueOf(color), carry[2], below[2]);
    const uint32_t wanted = Argb(0, red, green, blue);
    const uint32_t pixel = kMethod == Method::kIndexed ? inverse_.IndexOf(red, green, blue) : ArgbTo555(wanted);
    const uint32_t shown = kMethod == Method::kIndexed ? (*destinationColors_)[pixel] : wanted & kBitsKeptBy555;
    Diffuse(red, RedOf(shown), carry[0], below[0]);
    Diffuse(green, GreenOf(shown), carry[1], below[1]);
    Diffuse(blue, BlueOf(shown), carry[2], below[2]);
    return pixel;
  }
}

template <Ditherer::Method kMethod>
void Ditherer::DitherRun(PixelView colors, int first, int end) {
  const int step = leftward_ ? -1 : 1;
  const int stop = leftward_ ? first - 1 : end;
  PixelError carry = {};
  for (int x = leftward_ ? end - 1 : first; x != stop; x += step) {
    pixels_[x] = DitherPixel<kMethod>(colors[x], carry, errors_[x]);
  }
}

Result<Ditherer> Ditherer::Build(const BlitJob& job, const PixelTable& destinationColors, bool isPlainCopy) {
  Ditherer ditherer;
  if (!job.destination.IsIndexed()) {
    ditherer.ditherRun_ = &Ditherer::DitherRun<Method::kSixteenBit>;
  } else if (isPlainCopy && job.destination.IsStandardOneBit()) {
    ditherer.ditherRun_ = &Ditherer::DitherRun<Method::kOneBit>;
  } else if (isPlainCopy && job.device.inverse.grayLevels) {
    ditherer.ditherRun_ = &Ditherer::DitherRun<Method::kGray>;
  } else {
    ditherer.ditherRun_ = &Ditherer::DitherRun<Method::kIndexed>;
  }
  ditherer.inverse_ = job.device.inverse;
  // Kept by pointer, so the table must outlive the ditherer.
  ditherer.destinationColors_ = &destinationColors;
  ditherer.left_ = job.drawRect.left;
  ditherer.errors_ = TRY(ScratchAlloc<PixelError>(job.drawRect.Width()));
  ditherer.pixels_ = TRY(ScratchAlloc<uint32_t>(job.drawRect.Width()));
  return ditherer;
}

PixelSpan Ditherer::DitherRow(PixelView colors, RunList runs) {
  auto hidden = errors_.begin();
  for (const PixelRun run : runs) {
    // Stale errors in the gap would otherwise reach a later row that shows those pixels.
    std::fill(hidden, errors_.begin() + (run.left - left_), PixelError{});
    (this->*ditherRun_)(colors, run.left - left_, run.right - left_);
    hidden = errors_.begin() + (run.right - left_);
  }
  std::fill(hidden, errors_.end(), PixelError{});
  leftward_ = !leftward_;
  return pixels_;
}

}  // namespace hvml::pixels
