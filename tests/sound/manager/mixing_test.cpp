#include "sound/mixer/mixing.h"

#include "harness/test.h"

namespace hvml::sound {
namespace {

/// One frame of mono voices.
int Mix(const Bytes& samples, Volume volume = {}) {
  const VolumeTable table(volume);
  std::vector<UnsignedVoice> voices;
  for (const uint8_t& sample : samples) voices.push_back({&sample, 1, &table});
  uint8_t out[2];
  MixUnsigned(voices, 1, 1, out);
  return out[0];
}

TEST_CASE("unsigned voices are scaled, summed and bent softly into range") {
  CHECK(Mix({0xFF}, {0x80, 0x80}) == 191);
  CHECK(Mix({0xC0, 0xC0}) == 242);
  CHECK(Mix({64, 64, 64}) == 13);
  CHECK(Mix({160, 160, 160, 160}) == 191);
  CHECK(Mix(Bytes(9, 0x80)) == 0x80);
  for (uint8_t sample = 1; sample != 0; ++sample) {
    const uint8_t below = sample - 1;
    CHECK(Mix({below, below}) <= Mix({below, sample}));
    CHECK(Mix({below, sample}) <= Mix({sample, sample}));
  }
  for (int loud = 0; loud < 7; ++loud) {
    Bytes voices(7, 0x80);
    voices[loud] = 0xC0;
    CHECK(Mix(voices) > 0x88);
  }
}

}  // namespace
}  // namespace hvml::sound
