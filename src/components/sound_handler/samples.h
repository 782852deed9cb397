// What is done to a chunk's samples, where they lie, before a channel plays them.
#pragma once

#include "components/sound_handler/layout.h"

namespace hvml::sound_handler {

struct OutputAbilities {
  bool stereo;
  bool sixteenBit;
};

/// The present form of a chunk's bytes.
struct SampleForm {
  FourCc format;
  int16_t channelCount;
  int16_t sampleSize;
  Layout layout;
  int32_t byteCount;
  bool reduced;  ///< Samples were narrowed or channels mixed, so the stored bytes are lost.
  bool flipped;  ///< Signed samples were made unsigned.
  bool reversed;
};

/// Narrows plain samples, makes them unsigned and mixes them down, as far as the output needs it.
void ConvertForOutput(SampleForm& form, uint8_t* samples, OutputAbilities output);

/// Puts the frames into the order of playing. Only frames of 1, 2 or 4 bytes can be turned, and those of 4 bytes
/// exchange their channels.
void SetOrder(SampleForm& form, uint8_t* samples, bool forward);

void FlipSigns(ByteSpan samples);

}  // namespace hvml::sound_handler
