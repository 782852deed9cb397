// Pitch, and the waves of the square-wave and wave-table synthesizers.
#pragma once

#include <array>

#include "hvml/sound_components.h"
#include "support/bytes.h"

namespace hvml::sound {

/// `value` times 2 to the power of semitones / 12.
uint32_t Transpose(uint32_t value, int semitones);

/// Plays one period over and over, as unsigned samples at the reference rate and a quarter of full amplitude.
class Oscillator {
 public:
  /// The timbre runs from 0, which is mellow, to 255, which is square.
  void ShapeSquare(uint16_t timbre);
  /// Takes a period of any length but 0.
  void Shape(ByteView period);

  void Tune(int note);
  void Rewind() { phase_ = step_ = 0; }
  void Generate(ByteSpan out);

 private:
  std::array<uint8_t, 256> wave_ = {};
  // In 16.16 places of the wave.
  uint32_t phase_ = 0;
  uint32_t step_ = 0;
};

}  // namespace hvml::sound
