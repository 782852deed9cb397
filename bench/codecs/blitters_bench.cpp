// The raw codec's blitters beside pixman's portable path, on a 640 x 480 image.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <random>
#include <vector>

#include "codecs/raw/blitters/selection.h"
#include "harness/kernel_goals.h"
#include "hvml/transfer_modes.h"

namespace hvml::codecs {
namespace {

using enum PixelFormat;

// Times the routine that SelectBlitter returns and pixman's compositor on the same jobs. A Job
// describes one conversion in both libraries' terms along with its scale, and both benchmarks take
// their sizes, steps and noise from it. The names given at registration are the keys by which
// ReportGoals finds the two times and sets one against the other.
constexpr int kWidth = 640;
constexpr int kHeight = 480;

struct Job {
  BlitRequest request;
  pixman_op_t operation;
  pixman_format_code_t from;
  pixman_format_code_t to;
  double scale = 1;

  int Width() const { return static_cast<int>(kWidth * scale); }
  int Height() const { return static_cast<int>(kHeight * scale); }
  int RowBytes() const { return Width() * DepthOf(request.to) / 8; }
  // The distance in the source for each destination pixel, so the inverse of the scale: at 1.5 the
  // output is 960 x 720 and a step is two thirds of a source pixel, rounded down. Pixman gets the
  // same number, which therefore has to be 16.16 fixed point.
  Fixed Step() const { return static_cast<Fixed>(kFixedOne / scale); }
};

// The generator starts from its default seed on every call, so both libraries read identical
// pixels in every run.
std::vector<uint32_t> Noise(size_t count) {
  std::mt19937 random;
  std::vector<uint32_t> words(count);
  for (uint32_t& word : words) word = random();
  return words;
}

void Blitter(benchmark::State& state, const Job& job) {
  const std::vector<uint32_t> source = Noise(kWidth * kHeight);
  std::vector<uint32_t> destination = Noise(job.Width() * job.Height());
  // Chosen ahead of the loop, which leaves the cost of the selection out of the time.
  const BlitRoutine blit = SelectBlitter(job.request);
  for (auto _ : state) {
    blit({.source = reinterpret_cast<const uint8_t*>(source.data()),
          .sourceRowBytes = kWidth * 4,
          .sourceColumns = kWidth,
          .sourceRows = kHeight,
          .destination = reinterpret_cast<uint8_t*>(destination.data()),
          .destinationRowBytes = job.RowBytes(),
          .width = job.Width(),
          .rows = job.Height(),
          .steps = {.perColumn = job.Step(), .perRow = job.Step()}});
  }
}

void Pixman(benchmark::State& state, const Job& job) {
  std::vector<uint32_t> source = Noise(kWidth * kHeight);
  std::vector<uint32_t> destination = Noise(job.Width() * job.Height());
  pixman_image_t* from = pixman_image_create_bits(job.from, kWidth, kHeight, source.data(), kWidth * 4);
  // Pixman borrows the bits, so the vectors have to outlive both images. It also wants a stride of
  // whole 32-bit words: a 565 row is 640 * 16 / 8 = 1280 bytes, which qualifies.
  pixman_image_t* to = pixman_image_create_bits(job.to, job.Width(), job.Height(), destination.data(), job.RowBytes());
  pixman_transform_t transform;
  // Pixman's transform maps destination to source, hence the step and not the scale.
  pixman_transform_init_scale(&transform, job.Step(), job.Step());
  pixman_image_set_transform(from, &transform);
  for (auto _ : state) {
    pixman_image_composite32(job.operation, from, nullptr, to, 0, 0, 0, 0, 0, 0, job.Width(), job.Height());
  }
  pixman_image_unref(from);
  pixman_image_unref(to);
}

// The two libraries name formats from opposite ends of the word.
constexpr Job kReorder = {{kArgb, kBgra}, PIXMAN_OP_SRC, PIXMAN_b8g8r8a8, PIXMAN_a8r8g8b8};
constexpr Job kTo565 = {{kArgb, kL565}, PIXMAN_OP_SRC, PIXMAN_b8g8r8x8, PIXMAN_r5g6b5};
constexpr Job kAlpha = {{kArgb, kBgra, kModeAlphaStraight}, PIXMAN_OP_OVER, PIXMAN_b8g8r8a8, PIXMAN_x8r8g8b8};
constexpr Job kScaled = {
    {kArgb, kBgra, kModeCopy, TransformClass::kScaled}, PIXMAN_OP_SRC, PIXMAN_b8g8r8a8, PIXMAN_a8r8g8b8, 1.5};
constexpr Job kScaledCopy = {
    {kBgra, kBgra, kModeCopy, TransformClass::kScaled}, PIXMAN_OP_SRC, PIXMAN_a8r8g8b8, PIXMAN_a8r8g8b8, 1.5};

BENCHMARK_CAPTURE(Blitter, reorder, kReorder);
BENCHMARK_CAPTURE(Pixman, reorder, kReorder);
BENCHMARK_CAPTURE(Blitter, to565, kTo565);
BENCHMARK_CAPTURE(Pixman, to565, kTo565);
BENCHMARK_CAPTURE(Blitter, alpha, kAlpha);
BENCHMARK_CAPTURE(Pixman, alpha, kAlpha);
BENCHMARK_CAPTURE(Blitter, scaled, kScaled);
BENCHMARK_CAPTURE(Pixman, scaled, kScaled);
BENCHMARK_CAPTURE(Blitter, scaledCopy, kScaledCopy);
BENCHMARK_CAPTURE(Pixman, scaledCopy, kScaledCopy);

}  // namespace
}  // namespace hvml::codecs

void hvml::bench::ReportGoals(const Results& results) {
  // The last argument is the largest share of pixman's time allowed: 0.6 lets the blitter take 60
  // us where pixman takes 100.
  results.Ratio("Raw blitter: 32-bit channel reorder", "Blitter/reorder", "pixman, portable", "Pixman/reorder", 0.6);
  results.Ratio("Raw blitter: 32 bits to 565", "Blitter/to565", "pixman, portable", "Pixman/to565", 0.58);
  results.Ratio("Raw blitter: straight alpha", "Blitter/alpha", "pixman, portable", "Pixman/alpha", 0.72);
  results.Ratio("Raw blitter: scaled by 1.5, reordered", "Blitter/scaled", "pixman, portable", "Pixman/scaled", 0.072);
  results.Ratio("Raw blitter: scaled by 1.5, same order", "Blitter/scaledCopy", "pixman, portable", "Pixman/scaledCopy",
                0.9);
}
