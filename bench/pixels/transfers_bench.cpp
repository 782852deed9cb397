// Whole transfers at 640 x 480, beside their yardsticks: memcpy for a copy, and pixman for 32 bits to 16.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#include "harness/allocations.h"
#include "harness/kernel_goals.h"
#include "pixels/transfer.h"
#include "support/geometry.h"

namespace hvml::pixels {
namespace {

using enum PixelFormat;

// Times DrawTransfer between pixel formats, modes and sizes, on frames of the same noise that its
// yardsticks use. Each Transfer run also stores its allocations as a counter, which
// kernel_main.cpp collects with the time. ReportGoals then finds both by the registered names.
constexpr int kWidth = 640;
constexpr int kHeight = 480;

constexpr size_t kFramePixels = kWidth * kHeight;

/// Frames start on a page, as a host's usually do. Where the heap happens to put two frames would otherwise decide
/// the figures: copying rows between buffers 16 bytes past a multiple of 4 KiB is ten times slower on some machines.
struct Frame {
  // aligned_alloc wants a size that is a multiple of the alignment: 640 x 480 x 4 is 1,228,800
  // bytes, exactly 300 pages of 4096. Memory from it must go back through free, hence the deleter.
  std::unique_ptr<uint32_t, decltype(&std::free)> pixels{
      static_cast<uint32_t*>(std::aligned_alloc(4096, kFramePixels * 4)), &std::free};

  Frame() {
    uint32_t noise = 1;
    // Each pixel is the next term of one sequence, wrapping at 32 bits, so every frame starts with
    // equal contents. Writing them also touches each page before the timing begins.
    for (uint32_t& pixel : std::span(data(), kFramePixels)) pixel = noise = noise * 1664525 + 1013904223;
  }
  // Const, yet it gives a writable pointer: a const unique_ptr does not make its pixels const, so
  // a const Frame can be a destination.
  uint32_t* data() const { return pixels.get(); }
};

void Memcpy(benchmark::State& state) {
  const Frame source;
  const Frame destination;
  for (auto _ : state) {
    std::memcpy(destination.data(), source.data(), kFramePixels * 4);
    benchmark::ClobberMemory();
  }
}

void Pixman(benchmark::State& state, pixman_format_code_t format) {
  const Frame source;
  const Frame destination;
  pixman_image_t* from = pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, source.data(), kWidth * 4);
  // Two bytes to a pixel, so the format has to be a 16-bit one, and only the first half of the
  // frame is written.
  pixman_image_t* to = pixman_image_create_bits(format, kWidth, kHeight, destination.data(), kWidth * 2);
  for (auto _ : state) pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
  // Frees only the image: pixman does not own bits that were handed to it, and the frames release
  // them afterwards.
  pixman_image_unref(from);
  pixman_image_unref(to);
}

void Transfer(benchmark::State& state, PixelFormat from, PixelFormat to, int mode = kModeCopy, double scale = 1) {
  // Built once and never written. All cells are zero, so the figures measure the work of a lookup,
  // not a true match of colours.
  static const std::vector<uint8_t> cells(4096);
  const Frame source;
  const Frame destination;
  const Rect bounds = RectOfSize(kWidth, kHeight);
  const Rect half = RectOfSize(kWidth / 2, kHeight / 2);
  // Comes after the frames and the cells, so that their own allocations are not charged to the
  // transfers.
  const bench::AllocationCounter allocations;
  for (auto _ : state) {
    // Only the side of 1 on which scale falls matters: 2 draws a 320 x 240 source over the whole
    // frame, 0.5 draws the whole source into 320 x 240.
    BlitJob job = {
        .destination = DescribePixels(destination.data(), kWidth * DepthOf(to) / 8, bounds, to),
        .device = {.inverse = {4, cells.data()}, .pixelOf = [](RgbColor color) -> uint32_t { return color.red; }},
        .mode = mode,
        .source = DescribePixels(source.data(), kWidth * DepthOf(from) / 8, bounds, from),
        .requestedSourceRect = scale > 1 ? half : bounds,
        .requestedDestinationRect = scale < 1 ? half : bounds,
    };
    // Clipping is part of a transfer's cost, so it is timed too, on a job that starts each run
    // from the requested rectangles.
    ClipTransferToMaps(job);
    DrawTransfer(job);
    benchmark::ClobberMemory();
  }
  // ReportGoals asks for this counter by the same name.
  state.counters["allocations"] = allocations.PerRun(state.iterations());
}

BENCHMARK(Memcpy);
BENCHMARK_CAPTURE(Transfer, same_format, kBgra, kBgra);
BENCHMARK_CAPTURE(Pixman, 32_to_555, PIXMAN_x1r5g5b5);
BENCHMARK_CAPTURE(Transfer, 32_to_555, kBgra, kL555);
BENCHMARK_CAPTURE(Pixman, 32_to_565, PIXMAN_r5g6b5);
BENCHMARK_CAPTURE(Transfer, 32_to_565, kBgra, kL565);
BENCHMARK_CAPTURE(Transfer, 8_to_32, kIndexed8, kBgra);
BENCHMARK_CAPTURE(Transfer, 32_to_8, kBgra, kIndexed8);
BENCHMARK_CAPTURE(Transfer, 32_to_8_dithered, kBgra, kIndexed8, kModeDitherFlag);
BENCHMARK_CAPTURE(Transfer, blend, kBgra, kBgra, kModeBlend);
BENCHMARK_CAPTURE(Transfer, doubled, kBgra, kBgra, kModeCopy, 2);
BENCHMARK_CAPTURE(Transfer, halved, kBgra, kBgra, kModeCopy, 0.5);

}  // namespace
}  // namespace hvml::pixels

void hvml::bench::ReportGoals(const Results& results) {
  results.Ratio("Copy of the same format, 32 bits", "Transfer/same_format", "memcpy", "Memcpy", 1.35);
  // Halving reads all 307,200 source pixels but writes 76,800, so the yardstick is a copy of the
  // source, not of the result.
  results.Ratio("Copy halved in size, 32 bits", "Transfer/halved", "memcpy of the source", "Memcpy", 44);
  // A limit below 1 asks for more than parity: at 0.65, a conversion that takes pixman 1 ms has
  // 0.65 ms.
  results.Ratio("32 bits to 16 bits, 555", "Transfer/32_to_555", "pixman, portable", "Pixman/32_to_555", 0.65);
  results.Ratio("32 bits to 16 bits, 565", "Transfer/32_to_565", "pixman, portable", "Pixman/32_to_565", 0.43);
  // The prefix takes in every Transfer case, and the largest count among them is reported, so one
  // case that allocates is not averaged away.
  results.CountLargest("Heap allocations per transfer, any kind", "Transfer/", "allocations", "",
                       "counted over the timed runs");
}
