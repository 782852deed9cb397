// IMA ADPCM in packets of 64 samples: a 16-bit header (the predictor's top 9 bits, then the step index) and 32 bytes of
// 4-bit codes, the earlier one low. Stereo alternates whole packets, left first.
#pragma once

#include "hvml/sound_components.h"
#include "sound/codecs/codec.h"

namespace hvml::sound {

class ImaCodec {
 public:
  static constexpr FourCc kFormat = kSoundIma4;
  static constexpr int kPacketFrames = 64;
  static constexpr int kPacketBytes = 34;

  void Encode(const int16_t* samples, int frames, int channels, uint8_t* out);

  /// Only the first packet's header counts, and only if the state that was carried over disagrees with it.
  template <typename Sample>
  void Decode(const uint8_t* data, int frames, int channels, Sample* out);

 private:
  struct Channel {
    int predictor = 0;
    int index = 0;

    int Apply(int code);
    int Encode(int sample);
    uint16_t Header() const;
    void Synchronize(uint16_t header);
  };

  Channel channels_[kMaxChannels];
};

}  // namespace hvml::sound
