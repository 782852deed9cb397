// The stored form of a sound media, and what others may ask about it.
#pragma once

#include "components/sound_handler/handler.h"

namespace hvml::sound_handler {

Error ReadMediaInformation(Handler& sound, AtomReadStream* stream, Media media);
Error WriteMediaInformation(const Handler& sound, AtomWriteStream* stream);
Error DescriptionToHostOrder(Handle description);
Error DescriptionToFileOrder(Handle description);

/// Equal media have one balance and, but for a fraction, one sample rate.
Error CompareMedia(const Handler& sound, Flag* equal, Media other, ComponentInstance otherHandler);
Error CopySettingsFrom(Handler& sound, Media other, ComponentInstance otherHandler);

Error GetRateEstimate(const Handler& sound, Fixed* rate);
/// Sound should lie a second ahead of its time.
Error GetOutputWord(const Handler& sound, int32_t* leadTime);
Error HasCharacteristic(FourCc characteristic, Flag* has);
Error GetMediaTypeName(const Handler& sound, PString* name, uint32_t flags, int32_t* language);

}  // namespace hvml::sound_handler
