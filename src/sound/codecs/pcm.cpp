/*
 * Converts integer PCM from one layout to another, forward or reversed. Each sample passes through
 * one signed 16-bit value: Load makes it from the source layout, and Store writes it in the target
 * one. Every pairing of layouts is compiled as a Convert loop of its own, and ConvertPcm picks the
 * loop from a table, so the layouts are decided once a call and not once a sample.
 */
#include "sound/codecs/pcm.h"

namespace hvml::sound {
namespace {

/// An 8-bit sample fills both bytes of its 16-bit value.
template <PcmLayout kLayout>
int16_t Load(const uint8_t* samples, int index) {
  using enum PcmLayout;
  if constexpr (kLayout == kUnsigned8) return WidenedSample(samples[index]);
  // 0x7F becomes 0x7F7F and 0x80 becomes 0x8080, so Store's shift by 8 gives the same byte back.
  if constexpr (kLayout == kSigned8) return static_cast<int16_t>(samples[index] * 0x101);
  if constexpr (kLayout == kSigned16) return LoadLittle<int16_t>(samples + 2 * index);
  // Flipping the top bit moves the midpoint: 0x8000 becomes 0, and 0 becomes -32,768.
  if constexpr (kLayout == kUnsigned16) return static_cast<int16_t>(LoadLittle<uint16_t>(samples + 2 * index) ^ 0x8000);
  if constexpr (kLayout == kSwapped16) return LoadBig<int16_t>(samples + 2 * index);
}

template <PcmLayout kLayout>
void Store(uint8_t* samples, int index, int16_t value) {
  using enum PcmLayout;
  if constexpr (kLayout == kUnsigned8) samples[index] = ToSample<uint8_t>(value);
  if constexpr (kLayout == kSigned8) samples[index] = static_cast<uint8_t>(value >> 8);
  if constexpr (kLayout == kSigned16) StoreLittle<int16_t>(samples + 2 * index, value);
  if constexpr (kLayout == kUnsigned16) StoreLittle<uint16_t>(samples + 2 * index, value ^ 0x8000);
  if constexpr (kLayout == kSwapped16) StoreBig<int16_t>(samples + 2 * index, value);
}

template <PcmLayout kFrom, PcmLayout kTo>
void Convert(const uint8_t* source, uint8_t* destination, int frames, int channels, Direction direction) {
  const int count = frames * channels;
  if (direction == Direction::kForward) {
    for (int i = 0; i < count; ++i) Store<kTo>(destination, i, Load<kFrom>(source, i));
  } else {
    // Reading the samples backwards swaps the sides of a stereo frame; flipping the index's low bit swaps them back.
    const int swapSides = channels - 1;
    // With two stereo frames, i = 0, 1, 2, 3 reads samples 2, 3, 0, 1. The mask is 0 for mono and
    // 1 for stereo, and suits no more channels than that.
    for (int i = 0; i < count; ++i) Store<kTo>(destination, i, Load<kFrom>(source, (count - 1 - i) ^ swapSides));
  }
}

using Converter = void (*)(const uint8_t*, uint8_t*, int, int, Direction);

// The entries stand in the order of PcmLayout's enumerators, since ConvertPcm indexes by their
// values. A new layout needs its place here and in kConverters.
template <PcmLayout kFrom>
constexpr Converter kConvertersFrom[] = {Convert<kFrom, PcmLayout::kUnsigned8>, Convert<kFrom, PcmLayout::kSigned8>,
                                         Convert<kFrom, PcmLayout::kSigned16>, Convert<kFrom, PcmLayout::kUnsigned16>,
                                         Convert<kFrom, PcmLayout::kSwapped16>};

constexpr const Converter* kConverters[] = {
    kConvertersFrom<PcmLayout::kUnsigned8>, kConvertersFrom<PcmLayout::kSigned8>, kConvertersFrom<PcmLayout::kSigned16>,
    kConvertersFrom<PcmLayout::kUnsigned16>, kConvertersFrom<PcmLayout::kSwapped16>};

}  // namespace

PcmLayout PcmLayoutOf(FourCc format, int sampleSize) {
  if (sampleSize == 8) return format == kSoundRaw ? PcmLayout::kUnsigned8 : PcmLayout::kSigned8;
  if (format == kSoundRaw) return PcmLayout::kUnsigned16;
  return format == kSoundBigEndian ? PcmLayout::kSwapped16 : PcmLayout::kSigned16;
}

void ConvertPcm(const uint8_t* source, PcmLayout from, void* destination, PcmLayout to, int frames, int channels,
                Direction direction) {
  kConverters[static_cast<int>(from)][static_cast<int>(to)](source, static_cast<uint8_t*>(destination), frames,
                                                            channels, direction);
}

}  // namespace hvml::sound
