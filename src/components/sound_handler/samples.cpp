/*
 * Rewrites samples within their own buffer and updates the SampleForm along with them, so a form
 * has to stay with its buffer. ConvertForOutput brings plain samples down to what the output can
 * play, and SetOrder turns them for the direction of play. FlipSigns changes the bytes alone and
 * leaves the record of it to its caller.
 */
#include "components/sound_handler/samples.h"

#include <algorithm>

namespace hvml::sound_handler {
namespace {

/// Replaces every two bytes by one.
void Halve(SampleForm& form, uint8_t* samples, auto combine) {
  form.byteCount /= 2;
  // Going upwards works in place, because the byte written is never ahead of the two being read.
  for (int32_t i = 0; i < form.byteCount; ++i) samples[i] = combine(samples[2 * i], samples[2 * i + 1]);
  form.layout.packetBytes = std::max(form.layout.packetBytes / 2, 1);
  form.reduced = true;
}

/// Keeps the high byte of each pair: the first of a big-endian pair, the second of a little-endian one.
void Narrow(SampleForm& form, uint8_t* samples) {
  if (form.format == kSoundLittleEndian) {
    Halve(form, samples, [](uint8_t, uint8_t second) { return second; });
  } else {
    Halve(form, samples, [](uint8_t first, uint8_t) { return first; });
  }
  form.sampleSize /= 2;
}

/// A byte holds three codes, of 3, 2 and 3 bits.
uint8_t ReverseToveCodes(uint8_t byte) { return ((byte & 7) << 5 | (byte & 0x18) | byte >> 5) ^ 0x20; }

void ReverseTove(ByteSpan bytes) {
  for (size_t i = 0; i < bytes.size() / 2; ++i) {
    uint8_t& mirror = bytes[bytes.size() - 1 - i];
    bytes[i] = ReverseToveCodes(std::exchange(mirror, ReverseToveCodes(bytes[i])));
  }
}

void ReverseWords(ByteSpan bytes) {
  const size_t count = bytes.size() / 2;
  for (size_t i = 0; i < count / 2; ++i)
    std::swap_ranges(&bytes[2 * i], &bytes[2 * i] + 2, &bytes[2 * (count - 1 - i)]);
}

}  // namespace

void ConvertForOutput(SampleForm& form, uint8_t* samples, OutputAbilities output) {
  if (!IsPlain(form.format)) return;
  if (form.sampleSize == 32) Narrow(form, samples);
  if (form.sampleSize == 16 && !output.sixteenBit) Narrow(form, samples);
  if (form.sampleSize != 8) return;

  // The signs go before the channels are mixed, because the mix averages unsigned bytes.
  // Unflipped, 0xFF and 0x01, which are -1 and 1, would give 0x80, or -128; flipped to 0x7F and
  // 0x81 they give 0x80, the unsigned middle.
  if (IsSigned(form.format)) {
    FlipSigns(ByteSpan(samples, form.byteCount));
    form.format = kSoundRaw;
    form.flipped = true;
  }
  if (form.channelCount == 2 && !output.sixteenBit && !output.stereo) {
    Halve(form, samples, [](uint8_t left, uint8_t right) { return static_cast<uint8_t>((left + right) / 2); });
    form.channelCount = 1;
  }
}

void SetOrder(SampleForm& form, uint8_t* samples, bool forward) {
  // Records the wanted order, and returns if the samples are in it already, since turning them
  // again would undo it.
  if (std::exchange(form.reversed, !forward) == !forward) return;
  const ByteSpan bytes(samples, form.byteCount);
  if (form.format == kSoundTove3 || form.format == kSoundTove6) {
    ReverseTove(bytes);
  } else if (form.layout.packetBytes == 1) {
    std::ranges::reverse(bytes);
  } else if (form.layout.packetBytes == 2 || form.layout.packetBytes == 4) {
    ReverseWords(bytes);
  }
}

void FlipSigns(ByteSpan samples) {
  for (uint8_t& sample : samples) sample ^= 0x80;
}

}  // namespace hvml::sound_handler
