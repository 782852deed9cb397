// ITU-T G.711: a sample in a byte, as sign, 3-bit segment and 4-bit mantissa.
#pragma once

#include <array>

#include "hvml/sound_components.h"
#include "sound/codecs/codec.h"

namespace hvml::sound {

using G711Table = std::array<int16_t, 256>;

uint8_t EncodeALaw(int16_t sample);
// Never returns 0: the sample that would give it gets 0x02.
uint8_t EncodeMuLaw(int16_t sample);
// Both tables are indexed by the byte as it stands in the stream, with the law's inversion already
// undone.
extern const G711Table kALawSamples;
extern const G711Table kMuLawSamples;

// Keeps no state between samples, so a stream can be cut or joined at any frame, and interleaved
// channels need no separate treatment.
template <FourCc kCode, uint8_t (*kEncode)(int16_t), const G711Table& kSamples>
struct G711Codec {
  static constexpr FourCc kFormat = kCode;
  static constexpr int kPacketFrames = 1;
  static constexpr int kPacketBytes = 1;

  void Encode(const int16_t* samples, int frames, int channels, uint8_t* out) {
    for (int i = 0; i < frames * channels; ++i) out[i] = kEncode(samples[i]);
  }

  template <typename Sample>
  void Decode(const uint8_t* data, int frames, int channels, Sample* out) {
    // For 8-bit output only the upper byte of the expanded sample is kept.
    for (int i = 0; i < frames * channels; ++i) out[i] = ToSample<Sample>(kSamples[data[i]]);
  }
};

using ALawCodec = G711Codec<kSoundALaw, EncodeALaw, kALawSamples>;
using MuLawCodec = G711Codec<kSoundMuLaw, EncodeMuLaw, kMuLawSamples>;

}  // namespace hvml::sound
