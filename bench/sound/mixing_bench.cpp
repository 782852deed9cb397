// Eight stereo channels of IMA 4:1 at 22,050 Hz, decoded, interpolated to 44,100 Hz and mixed at a volume.
#include <benchmark/benchmark.h>

#include <random>

#include "harness/allocations.h"
#include "harness/kernel_goals.h"
#include "sound/codecs/ima.h"
#include "sound/codecs/resampler.h"
#include "sound/mixer/mixing.h"

namespace hvml::sound {
namespace {

// Encodes noise for every voice before timing starts, then times one output block per iteration:
// the voices in turn decode their packets, resample them and add the result to one shared sum,
// which is clipped to 16-bit samples at the end. The counters set after the loop are what the
// goals report reads.
constexpr int kOutputHertz = 44100;
constexpr int kBlockFrames = 1024;
constexpr int kSourceFrames = kBlockFrames / 2;

struct Voice {
  void AddTo(std::span<StereoSum> sum) {
    int16_t decoded[2 * kSourceFrames];
    int16_t resampled[2 * kBlockFrames];
    codec.Decode(packets, kSourceFrames, 2, decoded);
    // The step of half a source frame per output frame turns 512 decoded frames into at most
    // 1,024; only as many as were made are added to the sum.
    const int frames = resampler.Resample(decoded, kSourceFrames, 2, kFixedOne / 2, true, resampled, kBlockFrames);
    resampler.LeaveBlock(kSourceFrames);
    AddSamples(reinterpret_cast<uint8_t*>(resampled), 2, {0x60, 0x40}, sum.first(frames));
  }

  uint8_t packets[EncodedBytes<ImaCodec>(kSourceFrames, 2)];
  ImaCodec codec;
  Resampler<int16_t> resampler;
};

void EightChannels(benchmark::State& state) {
  Voice voices[8];
  std::minstd_rand random;
  for (Voice& voice : voices) {
    int16_t noise[2 * kSourceFrames];
    for (int16_t& sample : noise) sample = static_cast<int16_t>(random());
    ImaCodec().Encode(noise, kSourceFrames, 2, voice.packets);
  }
  const bench::AllocationCounter allocations;
  for (auto _ : state) {
    // Cleared for each block, because the voices add to what is there.
    StereoSum sum[kBlockFrames] = {};
    int16_t out[2 * kBlockFrames];
    for (Voice& voice : voices) voice.AddTo(sum);
    ClipSum(sum, 2, out);
    benchmark::DoNotOptimize(out);
  }
  state.counters["allocations"] = allocations.PerRun(state.iterations());
  // One iteration makes 1,024 / 44,100 s, about 23.2 ms, of sound, so 360 times real time leaves
  // about 64 microseconds a block.
  state.counters["times_real_time"] = {double{kBlockFrames} / kOutputHertz,
                                       benchmark::Counter::kIsIterationInvariantRate};
}
BENCHMARK(EightChannels);

}  // namespace
}  // namespace hvml::sound

void hvml::bench::ReportGoals(const Results& results) {
  if (const Results::Figures* run = results.Find("EightChannels")) {
    ReportGoal("Eight stereo channels decoded, resampled, mixed", run->counters.at("times_real_time"), " x",
               "real time", Bound::kAtLeast, 360);
  } else {
    Results::NotRun("Eight stereo channels decoded, resampled, mixed");
  }
  results.Count("Allocations per block of eight channels", "EightChannels", "allocations", "",
                "counted over the timed runs");
}
