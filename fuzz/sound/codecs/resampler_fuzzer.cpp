// Blocks of any length and content, with the rates, the channels and the size of a pull changing between them, through
// both sample widths.
#include <algorithm>
#include <vector>

#include "sound/codecs/resampler.h"
#include "support/byte_reader.h"

namespace {

template <typename Sample>
void Run(hvml::ByteReader script) {
  using Resampler = hvml::sound::Resampler<Sample>;
  Resampler resampler;
  while (!script.AtEnd()) {
    const uint32_t rates[] = {script.U32(), script.U32(), script.U32()};
    const uint32_t step = Resampler::StepFor(rates[0], rates[1], rates[2]);
    const uint8_t mode = script.U8();
    const int channels = 1 + (mode & 1);
    const int frames = script.U16() % 3000;
    const int maxFrames = 1 + script.U16() % 1024;

    // Exactly as long as it claims, so that a read past its end is caught.
    std::vector<Sample> block(frames * channels);
    for (Sample& sample : block) sample = static_cast<Sample>(script.U8() * 0x101);
    std::vector<Sample> out(maxFrames * channels);
    for (int pull = 0; pull < 4; ++pull) {
      resampler.Resample(block.data(), frames, channels, step, mode & 2, out.data(), maxFrames);
    }
    // As a newly queued buffer does, or as the next block of the same one.
    if (mode & 4) {
      resampler.Restart(std::max<int64_t>(resampler.Position() - frames, 0));
    } else {
      resampler.LeaveBlock(frames);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Run<int16_t>(hvml::ByteReader({data, size}));
  Run<uint8_t>(hvml::ByteReader({data, size}));
  return 0;
}
