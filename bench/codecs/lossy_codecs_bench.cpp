// A 640 x 480 key frame. Decoding to 32 bits may take 10 times the copy when vector-quantised, 25 as component video.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <utility>

#include "codecs/cvid/decoder.h"
#include "codecs/cvid/encoder.h"
#include "codecs/smooth_scene.h"
#include "codecs/test_canvas.h"
#include "codecs/yuv/converters.h"
#include "codecs/yuv/rows.h"
#include "harness/allocations.h"
#include "harness/kernel_goals.h"

namespace hvml::codecs {
namespace {

using enum PixelFormat;
// Measures two lossy codecs on one smooth picture, for speed, size and error. CvidFrame and
// YuvFrame compress the shared scene; the encoding benchmarks time those functions whole, and the
// decoding ones call them once and hand the drawing to TimeDecoding. That function records the
// counters that ReportGoals later reads, both for the goals and for the encoders' rows.
constexpr int kWidth = 640, kHeight = 480;

TestCanvas Scene() {
  TestCanvas image(kArgb, kWidth, kHeight);
  for (int i = 0; i < kWidth * kHeight; ++i) {
    // Both coordinates run from 0 to just under 3: column 320 gives 3.0 * 320 / 640 = 1.5.
    // Multiplying by 3.0 first keeps the division from being one of integers.
    Pixels<kArgb>::Store(image.bytes.data(), i,
                         SmoothScene(3.0 * (i % kWidth) / kWidth, 3.0 * (i / kWidth) / kHeight, 0));
  }
  return image;
}

// Built before main, and also the original against which the decoded pictures are compared, so
// nothing may change it.
const TestCanvas kScene = Scene();

std::vector<uint8_t> CvidFrame() {
  // Room for the largest frame, cut afterwards to the size that the encoder reports. The argument
  // of resize is worked out before the call, so the encoder still writes into the full buffer.
  std::vector<uint8_t> frame(cvid::MostBytesOfFrame(kWidth, kHeight));
  frame.resize(
      cvid::Encoder()
          .Write({.source = {kScene.bytes.data(), kScene.rowBytes, kWidth, kHeight}, .depth = 24, .qualities = {1024}},
                 frame)
          ->size);
  return frame;
}

std::vector<uint8_t> YuvFrame() {
  std::vector<uint8_t> frame(yuv::RowBytesOf(kWidth) * kHeight);
  for (int y = 0; y < kHeight; ++y)
    yuv::EncodeRow(&kScene.bytes[y * kScene.rowBytes], kWidth, &frame[y * yuv::RowBytesOf(kWidth)]);
  return frame;
}

void TimeDecoding(benchmark::State& state, size_t frameBytes, auto draw) {
  TestCanvas shown(kBgra, kWidth, kHeight);
  const bench::AllocationCounter allocations;
  for (auto _ : state) draw(shown);
  state.counters["allocations"] = allocations.PerRun(state.iterations());
  // Raw means 3 bytes a pixel, 921,600 in all, although the canvases hold 4: a frame of 92,160
  // bytes gives 0.1.
  state.counters["size / raw"] = frameBytes / (3.0 * kWidth * kHeight);
  // Worked out after the loop, from the picture that the last run left. The canvases differ in
  // byte order, so each is read through its own format, by pixel index, which relies on rows
  // without padding.
  state.counters["dB"] = Fidelity(
      kWidth, kHeight, [](int x, int y) { return Pixels<kArgb>::Load(kScene.bytes.data(), y * kWidth + x); },
      [&](int x, int y) { return Pixels<kBgra>::Load(shown.bytes.data(), y * kWidth + x); });
}

void CopyOutput(benchmark::State& state) {
  TestCanvas to = kScene;
  for (auto _ : state) benchmark::DoNotOptimize(std::memcpy(to.bytes.data(), kScene.bytes.data(), to.bytes.size()));
}

void DecodeCvid(benchmark::State& state) {
  const std::vector<uint8_t> frame = CvidFrame();
  cvid::Decoder decoder;
  if (!decoder.Start()) return;
  TimeDecoding(state, frame.size(), [&](TestCanvas& shown) {
    decoder.Draw(frame, {kBgra}, {shown.bytes.data(), shown.rowBytes, kWidth, kHeight});
  });
}

void DecodeYuv(benchmark::State& state) {
  const std::vector<uint8_t> frame = YuvFrame();
  const yuv::Ramp ramp = yuv::Ramp::OfIntensity(256);
  // Holds the addresses of the frame and the ramp, so both have to live until the last run.
  const yuv::Conversion conversion = {frame.data(),   kWidth,        kHeight, {0, kFixedOne},
                                      {0, kFixedOne}, kScene.bounds, kBgra,   &ramp};
  TimeDecoding(state, frame.size(), [&](TestCanvas& shown) { yuv::Convert(conversion, shown.Whole()); });
}

void EncodeCvid(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(CvidFrame());
}

void EncodeYuv(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(YuvFrame());
}

BENCHMARK(CopyOutput);
BENCHMARK(DecodeCvid);
BENCHMARK(DecodeYuv);
BENCHMARK(EncodeCvid);
BENCHMARK(EncodeYuv);

}  // namespace
}  // namespace hvml::codecs

void hvml::bench::ReportGoals(const Results& results) {
  results.Ratio("'cvid' key frame to 32 bits", "DecodeCvid", "memcpy of the output", "CopyOutput", 4.6);
  results.Ratio("'yuv2' key frame to 32 bits", "DecodeYuv", "memcpy of the output", "CopyOutput", 22);
  results.Count("Allocations per 'cvid' frame", "DecodeCvid", "allocations", "", "counted over the timed runs");
  results.Count("Allocations per 'yuv2' frame", "DecodeYuv", "allocations", "", "counted over the timed runs");
  // The time comes from the encoder's benchmark, but size and error from its decoder's, where
  // there is a decoded picture to compare. Without both there is no row.
  for (const auto& [encoder, decoder] : {std::pair("EncodeCvid", "DecodeCvid"), std::pair("EncodeYuv", "DecodeYuv")}) {
    const Results::Figures* encoding = results.Find(encoder);
    const Results::Figures* decoding = results.Find(decoder);
    if (!encoding || !decoding) continue;
    char figure[80];
    std::snprintf(figure, sizeof figure, "%.3g ms, %.3g of raw, %.3g dB", encoding->seconds * 1e3,
                  decoding->counters.at("size / raw"), decoding->counters.at("dB"));
    ReportFigure(encoder, figure, "a smooth 24-bit scene");
  }
}
