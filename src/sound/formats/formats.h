// The calls that describe formats, and that read and write headers.
#pragma once

#include "hvml/sound.h"
#include "support/result.h"

namespace hvml::sound {

Error DescribeSoundCompression(int16_t compressionId, FourCc format, int16_t channelCount, int16_t sampleSize,
                               CompressionInfo* info);
Result<CompressionInfo> PackingOf(int16_t compressionId, FourCc format, int16_t channelCount, int16_t sampleSize);
void ForgetCompressions();
/// Uncompressed samples are played as bytes or 16-bit words; the decompressor of a compressed format answers for its
/// own.
bool IsPlayableSampleSize(int16_t compressionId, FourCc format, int16_t sampleSize);
Error GetCompressionName(FourCc format, PString* name);

Error FindSoundHeader(Handle resource, int32_t* offset);
Error DescribeSoundHeader(Handle resource, SoundDataDescriptor* sound, uint32_t* packetCount, uint32_t* dataOffset);
Error SetUpSoundHeader(Handle resource, int16_t channelCount, SoundRate rate, int16_t sampleSize, FourCc format,
                       int16_t baseNote, uint32_t byteCount, int16_t* headerSize);

Error WriteAiffHeader(int16_t file, int16_t channelCount, SoundRate rate, int16_t sampleSize, FourCc format,
                      uint32_t byteCount, uint32_t packetCount);
Error ParseAiffHeader(int16_t file, SoundDataDescriptor* sound, uint32_t* packetCount, uint32_t* dataOffset);

}  // namespace hvml::sound
