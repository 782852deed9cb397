// TOVE, the platform's adaptive differential codec for 8-bit sound: six samples in two bytes (3:1) or in one (6:1).
//
// Each call works on one channel, numbered from 1, of interleaved input, and writes contiguous output. To carry a
// stream from call to call, pass the state that the last call left; either state may be null, and both may be the same.
// A fresh state is all zeros. No sound component stands behind these formats: on a channel they answer
// kBadSoundCompression unless the host registers a decompressor.
#pragma once

#include "hvml/call.h"

namespace hvml {

#pragma pack(push, 2)

struct ToveCompressionState {
  int16_t index;
  int16_t predictor;
  int32_t gain;
  int32_t lastValue;
  int32_t marker;
  int32_t filter[4];
  Flag initialized;
  uint8_t unused;
};
static_assert(sizeof(ToveCompressionState) == 34);

struct ToveExpansionState {
  int32_t firstOfLastByte;
  int32_t valueBeforeLast;
  int32_t lastValue;
  int32_t lastReconstructed;
  int32_t index;
  int32_t predictor;
  int32_t gain;
  int16_t unused;
};
static_assert(sizeof(ToveExpansionState) == 30);

#pragma pack(pop)

using ToveCompress = void(const uint8_t* samples, uint8_t* packets, int32_t sampleCount, ToveCompressionState* before,
                          ToveCompressionState* after, int32_t channelCount, int32_t channel);
using ToveExpand = void(const uint8_t* packets, uint8_t* samples, int32_t packetCount, ToveExpansionState* before,
                        ToveExpansionState* after, int32_t channelCount, int32_t channel);

/// Writes a byte for every three samples.
inline constexpr Call<37, 21, ToveCompress> Tove3Compress;
/// Reads two bytes of the channel for each packet and writes its six 8-bit samples.
inline constexpr Call<37, 22, ToveExpand> Tove3Expand;
/// Writes a byte for every six samples.
inline constexpr Call<37, 23, ToveCompress> Tove6Compress;
/// Reads one byte of the channel for each packet and writes its six 8-bit samples.
inline constexpr Call<37, 24, ToveExpand> Tove6Expand;

}  // namespace hvml
