// A 640 x 480 key frame in the run-length and colour-cache codecs. Decoding to 32 bits may take 20 times the copy.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>

#include "codecs/rle/decoder.h"
#include "codecs/rle/encoder.h"
#include "codecs/smc/decoder.h"
#include "codecs/smc/encoder.h"
#include "codecs/test_canvas.h"
#include "harness/allocations.h"
#include "harness/kernel_goals.h"

namespace hvml::codecs {
namespace {

// Measures how fast two lossless codecs turn one synthetic picture into compressed bytes and back.
// Artwork supplies the picture and WriteRle and WriteSmc compress it: once, ahead of the loop, for
// the decoding benchmarks, and on every run for the encoding ones, which share TimeEncoding.
// Decoding is judged against CopyOutput, a plain copy of a 32-bit picture, while the encoders only
// have their time and size shown.
constexpr int kWidth = 640, kHeight = 480;

/// Flat patches between dithered and noisy ones, as drawn artwork has.
TestCanvas Artwork(PixelFormat format) {
  TestCanvas image(format, kWidth, kHeight);
  std::minstd_rand random;
  const int pixelBytes = DepthOf(format) / 8;
  for (int i = 0; i < kWidth * kHeight; ++i) {
    // Patches are 23 pixels wide and 17 rows high, and each band of them starts 3 patches further
    // on than the one above.
    const int patch = i % kWidth / 23 + i / kWidth / 17 * 3;
    // Odd patches hold one value; even ones cycle through 1, 2, 4, 8 and 16. Patch 6 gets 1 << 3 =
    // 8 values, 42 to 49, and patch 7 is 49 throughout.
    const int colors = patch % 2 ? 1 : 1 << patch / 2 % 5;
    std::fill_n(&image.bytes[i * pixelBytes], pixelBytes, (patch * 7 + random() % colors) & 0x7F);
  }
  return image;
}

void WriteRle(ByteWriter& out, TestCanvas& image, const rle::Layout& layout) {
  rle::Encoder encoder;
  encoder.Start({.layout = layout});
  for (int row = 0; row < kHeight; ++row)
    encoder.WriteLine(out, {image.bytes.data(), image.rowBytes, image.format}, nullptr, row);
}

void WriteSmc(ByteWriter& out, const TestCanvas& image) {
  smc::Encoder encoder;
  encoder.BeginFrame(kWidth, false);
  // Four lines a call make 120 calls, the count that DecodeSmc passes as kHeight / 4. The offset
  // relies on one byte a pixel and no padding between rows.
  for (int y = 0; y < kHeight; y += 4) encoder.WriteRow(out, {&image.bytes[y * kWidth], kWidth}, nullptr, 4);
}

void CopyOutput(benchmark::State& state) {
  TestCanvas from(PixelFormat::kBgra, kWidth, kHeight), to = from;
  for (auto _ : state) benchmark::DoNotOptimize(std::memcpy(to.bytes.data(), from.bytes.data(), from.bytes.size()));
}

void DecodeRle(benchmark::State& state) {
  const rle::Layout layout = *rle::Layout::Of(state.range(), kWidth);
  TestCanvas image = Artwork(FormatOfDepth(layout.depth)), shown(PixelFormat::kBgra, kWidth, kHeight);
  ByteWriter frame;
  WriteRle(frame, image, layout);
  const uint32_t entries[256] = {};
  const rle::Drawing drawing = {rle::ChoosePainter({layout.depth, shown.format}), 1, entries};
  // Made only now, so that the allocations for the picture and the compressed frame are not
  // counted.
  const bench::AllocationCounter allocations;
  for (auto _ : state)
    rle::Decoder(FrameStream(frame.Written()), layout, {.lineCount = kHeight}).Draw(drawing, shown.Whole(), 0, kHeight);
  state.counters["allocations"] = allocations.PerRun(state.iterations());
}

void DecodeSmc(benchmark::State& state) {
  ByteWriter frame;
  WriteSmc(frame, Artwork(PixelFormat::kIndexed8));
  TestCanvas shown(PixelFormat::kBgra, kWidth, kHeight);
  const smc::Drawing drawing = *smc::Drawing::For(shown.format, nullptr, false);
  smc::Rings rings = {};
  const bench::AllocationCounter allocations;
  for (auto _ : state) {
    // A new stream for each run, so that decoding starts again at the first byte.
    FrameStream stream(frame.Written());
    smc::DecodeRows(stream, rings, kWidth, drawing, shown.Whole(), 0, kHeight / 4);
  }
  state.counters["allocations"] = allocations.PerRun(state.iterations());
}

void TimeEncoding(benchmark::State& state, const TestCanvas& image, auto write) {
  for (auto _ : state) {
    // A new writer for each run keeps the frames from piling up, and puts whatever it allocates
    // inside the time.
    ByteWriter frame;
    write(frame);
    state.counters["size / raw"] = static_cast<double>(frame.Size()) / image.bytes.size();
  }
}

void EncodeRle(benchmark::State& state) {
  TestCanvas image = Artwork(FormatOfDepth(state.range()));
  TimeEncoding(state, image, [&](ByteWriter& out) { WriteRle(out, image, *rle::Layout::Of(state.range(), kWidth)); });
}

void EncodeSmc(benchmark::State& state) {
  const TestCanvas image = Artwork(PixelFormat::kIndexed8);
  TimeEncoding(state, image, [&](ByteWriter& out) { WriteSmc(out, image); });
}

BENCHMARK(CopyOutput);
BENCHMARK(DecodeRle)->Arg(8)->Arg(16)->Arg(24)->Arg(32);
BENCHMARK(DecodeSmc);
BENCHMARK(EncodeRle)->Arg(8)->Arg(24);
BENCHMARK(EncodeSmc);

}  // namespace
}  // namespace hvml::codecs

void hvml::bench::ReportGoals(const Results& results) {
  // The first entry is spelled out as a pair because the type of the list is deduced from it; the
  // braced ones then convert to that type.
  for (const auto& [depth, limit] : {std::pair("8", 8.5), {"16", 19.0}, {"24", 19.0}, {"32", 17.0}}) {
    const std::string what = std::string("'rle ' key frame from ") + depth + " bits to 32";
    results.Ratio(what.c_str(), std::string("DecodeRle/") + depth, "memcpy of the output", "CopyOutput", limit);
  }
  results.Ratio("'smc ' key frame to 32 bits", "DecodeSmc", "memcpy of the output", "CopyOutput", 10);
  // With no limit given the goal is zero, so a single allocation in 1,000 runs gives 0.001 and
  // misses it. The prefix takes in all four depths.
  results.CountLargest("Allocations per 'rle ' frame", "DecodeRle/", "allocations", "", "counted over the timed runs");
  results.Count("Allocations per 'smc ' frame", "DecodeSmc", "allocations", "", "counted over the timed runs");
  for (const char* encoder : {"EncodeRle/8", "EncodeRle/24", "EncodeSmc"}) {
    // An encoder that did not run gets no row here, whereas Ratio and Count print one that says
    // so.
    if (const Results::Figures* run = results.Find(encoder)) {
      char figure[80];
      std::snprintf(figure, sizeof figure, "%.3g ms, %.3g of raw", run->seconds * 1e3, run->counters.at("size / raw"));
      ReportFigure(encoder, figure, "lossless: no error");
    }
  }
}
