// Whole transfers at 640 x 480, beside their yardsticks: memcpy for a copy, and pixman for 32 bits to 16.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <vector>

#include "pixels/transfer.h"
#include "support/geometry.h"

namespace hvml::pixels {
namespace {

using enum PixelFormat;

constexpr int kWidth = 640;
constexpr int kHeight = 480;

std::vector<uint32_t> Frame() {
  std::vector<uint32_t> pixels(kWidth * kHeight);
  uint32_t noise = 1;
  for (uint32_t& pixel : pixels) pixel = noise = noise * 1664525 + 1013904223;
  return pixels;
}

void Memcpy(benchmark::State& state) {
  const std::vector<uint32_t> source = Frame();
  std::vector<uint32_t> destination = Frame();
  for (auto _ : state) {
    std::memcpy(destination.data(), source.data(), source.size() * 4);
    benchmark::ClobberMemory();
  }
}

void Pixman(benchmark::State& state, pixman_format_code_t format) {
  std::vector<uint32_t> source = Frame();
  std::vector<uint32_t> destination = Frame();
  pixman_image_t* from = pixman_image_create_bits(PIXMAN_x8r8g8b8, kWidth, kHeight, source.data(), kWidth * 4);
  pixman_image_t* to = pixman_image_create_bits(format, kWidth, kHeight, destination.data(), kWidth * 2);
  for (auto _ : state) pixman_image_composite32(PIXMAN_OP_SRC, from, nullptr, to, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
  pixman_image_unref(from);
  pixman_image_unref(to);
}

void Transfer(benchmark::State& state, PixelFormat from, PixelFormat to, int mode = kModeCopy, double scale = 1) {
  static const std::vector<uint8_t> cells(4096);
  std::vector<uint32_t> source = Frame();
  std::vector<uint32_t> destination = Frame();
  const Rect bounds = RectOfSize(kWidth, kHeight);
  const Rect half = RectOfSize(kWidth / 2, kHeight / 2);
  for (auto _ : state) {
    BlitJob job = {
        .destination = DescribePixels(destination.data(), kWidth * DepthOf(to) / 8, bounds, to),
        .device = {.inverse = {4, cells.data()}, .pixelOf = [](RgbColor color) -> uint32_t { return color.red; }},
        .mode = mode,
        .source = DescribePixels(source.data(), kWidth * DepthOf(from) / 8, bounds, from),
        .requestedSourceRect = scale > 1 ? half : bounds,
        .requestedDestinationRect = scale < 1 ? half : bounds,
    };
    ClipTransferToMaps(job);
    DrawTransfer(job);
    benchmark::ClobberMemory();
  }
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
