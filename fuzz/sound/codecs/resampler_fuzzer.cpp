// Blocks of any length, with the rates, the channels and the size of a pull changing between them.
#include <vector>

#include "sound/codecs/resampler.h"
#include "support/byte_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using Resampler = hvml::sound::Resampler<int16_t>;
  Resampler resampler;
  for (hvml::ByteReader script({data, size}); !script.AtEnd();) {
    const uint32_t rates[] = {script.U32(), script.U32(), script.U32()};
    const uint32_t step = Resampler::StepFor(rates[0], rates[1], rates[2]);
    const uint8_t mode = script.U8();
    const int channels = 1 + (mode & 1);
    const int frames = script.U16() % 3000;
    const int maxFrames = 1 + script.U16() % 1024;

    const std::vector<int16_t> block(frames * channels, script.I16());
    std::vector<int16_t> out(maxFrames * channels);
    for (int pull = 0; pull < 4; ++pull) {
      resampler.Resample(block.data(), frames, channels, step, mode & 2, out.data(), maxFrames);
    }
    resampler.LeaveBlock(frames);
  }
  return 0;
}
