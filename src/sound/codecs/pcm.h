// Uncompressed samples: the integer formats, and changes of size, sign and direction.
#pragma once

#include "hvml/sound_components.h"
#include "sound/codecs/codec.h"
#include "support/byte_order.h"

namespace hvml::sound {

/// Both 16-bit formats: the other byte order is a swap away, whichever way one goes.
template <FourCc kCode>
struct SwappedCodec {
  static constexpr FourCc kFormat = kCode;
  static constexpr int kPacketFrames = 1;
  static constexpr int kPacketBytes = 2;

  void Encode(const int16_t* samples, int frames, int channels, uint8_t* out) {
    for (int i = 0; i < frames * channels; ++i) StoreBig<int16_t>(out + 2 * i, samples[i]);
  }

  template <typename Sample>
  void Decode(const uint8_t* data, int frames, int channels, Sample* out) {
    for (int i = 0; i < frames * channels; ++i) out[i] = ToSample<Sample>(LoadBig<int16_t>(data + 2 * i));
  }
};

/// 24 and 32 bits. The 16-bit sample is repeated in the low bits, so that full scale stays full scale.
template <FourCc kCode, int kBytes>
struct WideCodec {
  static constexpr FourCc kFormat = kCode;
  static constexpr int kPacketFrames = 1;
  static constexpr int kPacketBytes = kBytes;

  void Encode(const int16_t* samples, int frames, int channels, uint8_t* out) {
    for (int i = 0; i < frames * channels; ++i, out += kBytes) {
      const uint8_t halves[] = {static_cast<uint8_t>(samples[i] >> 8), static_cast<uint8_t>(samples[i])};
      for (int b = 0; b < kBytes; ++b) out[littleEndian ? kBytes - 1 - b : b] = halves[b % 2];
    }
  }

  template <typename Sample>
  void Decode(const uint8_t* data, int frames, int channels, Sample* out) {
    for (int i = 0; i < frames * channels; ++i) out[i] = ToSample<Sample>(LoadBig<int16_t>(data + kBytes * i));
  }

  bool littleEndian = false;  ///< Of what Encode writes.
};

using BigEndian16Codec = SwappedCodec<kSoundBigEndian>;
using LittleEndian16Codec = SwappedCodec<kSoundLittleEndian>;
using Integer24Codec = WideCodec<kSoundInteger24, 3>;
using Integer32Codec = WideCodec<kSoundInteger32, 4>;

enum class PcmLayout { kUnsigned8, kSigned8, kSigned16, kUnsigned16, kSwapped16 };

/// Every size but 8 counts as 16, and every format but kSoundRaw as signed.
PcmLayout PcmLayoutOf(FourCc format, int sampleSize);

constexpr int BytesPerSample(PcmLayout layout) { return layout <= PcmLayout::kSigned8 ? 1 : 2; }

enum class Direction : bool { kForward, kBackward };

/// Rewrites frames in another layout. Backward, the last frame comes first; a frame's channels keep their order.
void ConvertPcm(const uint8_t* source, PcmLayout from, void* destination, PcmLayout to, int frames, int channels,
                Direction direction = Direction::kForward);

}  // namespace hvml::sound
