// Joining sound components up, and the sound converter, which is a chain outside any channel.
#pragma once

#include "hvml/sound.h"

namespace hvml::sound {

Error OpenOutputMixer(const SoundDataDescriptor* format, Word unused, ComponentInstance* mixer);
Error CloseOutputMixer(ComponentInstance mixer);
// `built` and `head` carry over between calls. A matching request keeps the chain; any other
// closes `*head` first, so a failed build leaves it at none.
Error BuildSoundChain(const SoundDataDescriptor* producer, const SoundDataDescriptor* consumer, SoundChainFormat* built,
                      uint32_t builderFlags, ComponentInstance* head, Word unused);

Error OpenConverter(const SoundDataDescriptor* input, const SoundDataDescriptor* output, SoundConverter* converter);
Error CloseConverter(SoundConverter converter);
// `bytes` is the input on offer, which is cut in proportion where its output would be larger than
// that.
Error ConverterBufferSizes(SoundConverter converter, uint32_t bytes, uint32_t* inputPackets, uint32_t* inputBytes,
                           uint32_t* outputBytes);
Error ResetConverter(SoundConverter converter);
Error ConvertBuffer(SoundConverter converter, const void* input, uint32_t inputPackets, void* output,
                    uint32_t* outputPackets, uint32_t* outputBytes);
// Pushes out a partial last packet with silence, and writes one packet at most.
Error FinishConversion(SoundConverter converter, void* output, uint32_t* outputPackets, uint32_t* outputBytes);

}  // namespace hvml::sound
