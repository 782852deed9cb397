// How loud the track is and where it is heard: by its own settings, and by what other tracks feed it.
#pragma once

#include "components/sound_handler/handler.h"

namespace hvml::sound_handler {

// These do nothing without a channel.
void SendVolume(Handler& sound);
void SendBalance(Handler& sound);
void SendLocalization(Handler& sound);

Error SetVolume(Handler& sound, int16_t volume);
Error GetBalance(const Handler& sound, int16_t* balance);
Error SetBalance(Handler& sound, int16_t balance);
Error SetPlayHints(Handler& sound, uint32_t hints, uint32_t mask);
Error SetSoundLocalization(Handler& sound, Handle localization);

Error SetInputMap(Handler& sound, Handle inputMap);
Error TrackReferencesChanged(Handler& sound);
Error SetSourceSample(Handler& sound, int32_t input, int32_t descriptionIndex, Handle description, void* data,
                      int32_t size, const CompletionRecord* completion, Word extra1, Word extra2);

}  // namespace hvml::sound_handler
