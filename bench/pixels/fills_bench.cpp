// Whole fills at 640 x 480, beside memset of as many bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "harness/kernel_goals.h"
#include "pixels/fills.h"
#include "pixels/scratch_stack.h"
#include "support/geometry.h"

namespace hvml::pixels {
namespace {

using enum PixelFormat;

// Times BlitFillRect over a whole frame with solid, patterned, tiled and inverting jobs, and
// memset over a frame of the same size at each depth. The registered names carry the results:
// kernel_main.cpp collects the runs under them, then calls the ReportGoals defined here, which
// looks them up again to form ratios.
constexpr Rect kBounds = RectOfSize(640, 480);

// Rows are packed without padding: 640 bytes at 8 bits, 2560 at 32.
int RowBytesOf(PixelFormat format) { return kBounds.Width() * DepthOf(format) / 8; }

void Memset(benchmark::State& state, PixelFormat format) {
  std::vector<uint8_t> frame(RowBytesOf(format) * kBounds.Height());
  for (auto _ : state) {
    std::memset(frame.data(), 0x5A, frame.size());
    // Makes the compiler assume that the frame is read, so that it cannot drop the stores of a
    // buffer nobody looks at.
    benchmark::ClobberMemory();
  }
}

void Fill(benchmark::State& state, PixelFormat format, Pattern bits = kBlackPattern, int mode = kModePatternCopy) {
  std::vector<uint8_t> frame(RowBytesOf(format) * kBounds.Height());
  for (auto _ : state) {
    // The job is built anew in each run, so its setup counts in the figure. The mask cuts the
    // colour to the depth: at 8 bits, 0x123456 becomes 0x56.
    BlitJob job = {.destination = DescribePixels(frame.data(), RowBytesOf(format), kBounds, format),
                   .drawRect = kBounds,
                   .mode = mode,
                   .forePixel = 0x123456 & PixelMaskOf(DepthOf(format))};
    SetPatternBits(job, bits);
    // Lives for one run, so its construction and destruction are timed with the fill.
    const ScratchMark mark;
    BlitFillRect(job);
    benchmark::ClobberMemory();
  }
}

/// An 8 x 8 tile of the destination's own pixels, as a pixel pattern expands to.
void FillTile(benchmark::State& state, PixelFormat format) {
  std::vector<uint8_t> frame(RowBytesOf(format) * kBounds.Height());
  const TileLayout layout = {8, 8, DepthOf(format)};
  std::vector<uint8_t> tile(layout.Bytes());
  // As 37 is odd, the byte values repeat only after 256 steps, so the tile is not a solid colour
  // in disguise; byte 7 is 259, which wraps to 3.
  for (size_t i = 0; i < tile.size(); ++i) tile[i] = static_cast<uint8_t>(i * 37);
  for (auto _ : state) {
    BlitJob job = {.destination = DescribePixels(frame.data(), RowBytesOf(format), kBounds, format),
                   .drawRect = kBounds,
                   .mode = kModePatternCopy,
                   .pattern = {.tile = tile, .layout = layout}};
    const ScratchMark mark;
    BlitFillRect(job);
    benchmark::ClobberMemory();
  }
}

// The name becomes Memset/8. ReportGoals builds such names from strings, so a renamed case must be
// renamed there too.
BENCHMARK_CAPTURE(Memset, 8, kIndexed8);
BENCHMARK_CAPTURE(Fill, solid_8, kIndexed8);
BENCHMARK_CAPTURE(Fill, gray_8, kIndexed8, kGrayPattern);
BENCHMARK_CAPTURE(FillTile, tile_8, kIndexed8);
BENCHMARK_CAPTURE(Memset, 16, kL555);
BENCHMARK_CAPTURE(Fill, solid_16, kL555);
BENCHMARK_CAPTURE(Memset, 32, kBgra);
BENCHMARK_CAPTURE(Fill, solid_32, kBgra);
BENCHMARK_CAPTURE(Fill, gray_32, kBgra, kGrayPattern);
BENCHMARK_CAPTURE(FillTile, tile_32, kBgra);
BENCHMARK_CAPTURE(Fill, invert_32, kBgra, kBlackPattern, kModePatternXor);

}  // namespace
}  // namespace hvml::pixels

void hvml::bench::ReportGoals(const Results& results) {
  // The first element spells out std::pair so that the list's type can be deduced; the others
  // convert to it.
  for (const auto& [depth, limit] : {std::pair("8", 1.65), {"16", 1.5}, {"32", 1.4}}) {
    const std::string what = std::string("Solid fill, ") + depth + " bits";
    results.Ratio(what.c_str(), std::string("Fill/solid_") + depth, "memset", std::string("Memset/") + depth, limit);
  }
  // The final 32 is the limit of the ratio, not the depth: inverting may take up to 32 times as
  // long as memset.
  results.Ratio("Inverting fill, 32 bits", "Fill/invert_32", "memset", "Memset/32", 32);
}
