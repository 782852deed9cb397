// The headers of AIFF and AIFC files.
#pragma once

#include <functional>

#include "hvml/sound_headers.h"
#include "support/byte_writer.h"
#include "support/result.h"

namespace hvml::sound {

struct AiffSound {
  FourCc compression;  ///< kSoundNotCompressed makes it AIFF, anything else AIFC.
  int16_t channelCount;
  int16_t sampleSize;
  SoundRate sampleRate;
  uint32_t packetCount;
};

/// Everything up to the first sample.
void WriteAiff(const AiffSound& sound, uint32_t sampleBytes, ByteWriter& out);

struct AiffContents {
  AiffSound sound;
  uint32_t dataOffset;
};

/// Fills `bytes` from a place in a file; kEndOfFile when they are not all there.
using ReadFileRange = std::function<Error(uint32_t offset, ByteSpan bytes)>;

/// Walks the chunks from `offset` to the end of the file.
Result<AiffContents> ReadAiff(const ReadFileRange& read, uint32_t offset);

}  // namespace hvml::sound
