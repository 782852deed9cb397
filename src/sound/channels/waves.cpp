/*
 * Fills one period of a wave and reads it out at the speed that a note asks for. ShapeSquare or
 * Shape writes the period, Tune turns a note into a step by way of Transpose, and Generate adds
 * that step to the phase for each sample. The phase carries over between calls, so successive
 * buffers join without a break. After Rewind the step is 0, and the output stays on one sample
 * until Tune is called.
 */
#include "sound/channels/waves.h"

#include "sound/codecs/codec.h"
#include "sound/ratio.h"

namespace hvml::sound {
namespace {

constexpr int kSemitonesPerOctave = 12;
constexpr int kGreatestInterval = 127;
constexpr int kConcertA = 69;
/// 440 Hz at the reference rate.
constexpr uint32_t kConcertAStep = 331706;

/// The 2.30 factors for -11 to 11 semitones.
constexpr uint32_t kSemitones[] = {0x21E71F26, 0x23EB3588, 0x260DFC14, 0x285145F3, 0x2AB70212, 0x2D413CCD,
                                   0x2FF221AF, 0x32CBFD4A, 0x35D13F33, 0x39047C0F, 0x3C686FCE, 0x40000000,
                                   0x43CE3E4B, 0x47D66B0F, 0x4C1BF829, 0x50A28BE6, 0x556E0424, 0x5A82799A,
                                   0x5FE4435E, 0x6597FA95, 0x6BA27E65, 0x7208F81D, 0x78D0DF9C};

constexpr uint8_t kQuarterSine[] = {
    128, 130, 131, 133, 134, 136, 137, 139, 141, 142, 144, 145, 147, 148, 150, 151, 153, 154, 156, 157, 159, 161,
    162, 164, 165, 166, 168, 169, 171, 172, 174, 175, 177, 178, 180, 181, 182, 184, 185, 187, 188, 189, 191, 192,
    193, 195, 196, 197, 199, 200, 201, 202, 204, 205, 206, 207, 209, 210, 211, 212, 213, 214, 216, 217, 218, 219,
    220, 221, 222, 223, 224, 225, 226, 227, 228, 229, 230, 231, 232, 233, 233, 234, 235, 236, 237, 237, 238, 239,
    240, 240, 241, 242, 242, 243, 244, 244, 245, 245, 246, 247, 247, 248, 248, 249, 249, 249, 250, 250, 251, 251,
    251, 252, 252, 252, 252, 253, 253, 253, 253, 253, 254, 254, 254, 254, 254, 254, 255, 255};
constexpr int kLastSine = std::size(kQuarterSine) - 1;

// Brings a sample to a quarter of its distance from silence: 255 becomes 159, and 0 becomes 96.
constexpr uint8_t Attenuate(uint8_t sample) { return kUnsignedSilence + ((sample - kUnsignedSilence) >> 2); }

}  // namespace

uint32_t Transpose(uint32_t value, int semitones) {
  // Keeps the octaves within 10 either way, so that the shifts below stay in range.
  semitones = std::clamp(semitones, -kGreatestInterval, kGreatestInterval);
  const int octaves = semitones / kSemitonesPerOctave;
  const uint64_t octaveFactor = octaves < 0 ? kFixedOne >> -octaves : kFixedOne << octaves;
  // Division rounds towards zero, so the remainder has the sign of the interval: -13 semitones are
  // -1 octave and -1 semitone, which is entry 10.
  const uint32_t semitoneFactor = kSemitones[semitones % kSemitonesPerOctave + kSemitonesPerOctave - 1];
  const auto factor = static_cast<uint32_t>((octaveFactor * semitoneFactor + kFractOne / 2) / kFractOne);
  return math::MultiplyDivide64(value, factor, kFixedOne);
}

void Oscillator::ShapeSquare(uint16_t timbre) {
  constexpr int kSlowestRise = 8;
  constexpr int kHalfPeriod = 128;
  // The rise is how far each place moves along the quarter sine. Timbre 0 gives 8 and reaches the
  // peak at place 16; timbre 255 gives 127 and is there at place 1. Timbre 256 counts as 0 again.
  const int rise = std::max(255 - kQuarterSine[kLastSine - timbre % 256 / 2], kSlowestRise);
  for (int i = 0; i <= kHalfPeriod / 2; ++i) {
    wave_[i] = wave_[kHalfPeriod - i] = Attenuate(kQuarterSine[std::min(i * rise, kLastSine)]);
  }
  for (int i = 0; i < kHalfPeriod; ++i) wave_[kHalfPeriod + i] = 255 - wave_[i];
}

void Oscillator::Shape(ByteView period) {
  // A period of 512 samples gives every second one, and one of 128 gives each twice.
  for (size_t i = 0; i < wave_.size(); ++i) wave_[i] = Attenuate(period[i * period.size() / wave_.size()]);
}

void Oscillator::Tune(int note) { step_ = Transpose(kConcertAStep, note - kConcertA); }

void Oscillator::Generate(ByteSpan out) {
  for (uint8_t& sample : out) {
    // The phase may overflow freely: it wraps after 65536 places, a whole number of periods.
    sample = wave_[phase_ / kFixedOne % wave_.size()];
    phase_ += step_;
  }
}

}  // namespace hvml::sound
