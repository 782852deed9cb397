// What the media layer does for those who play or describe a movie's sound.
#pragma once

#include "hvml/sound.h"

namespace hvml {

/// SoundChannelCreate; after a failure it is tried once more, with bit 0 of the component hook word set.
inline constexpr Call<2, 640,
                      Error(SoundChannel** channel, uint16_t synthesizer, uint32_t initFlags, SoundCallback* callback)>
    NewSoundChannelWithRetry;

// The extensions of a sound description: atoms, in host order, behind the 52 bytes of a version 1 description.
// kBadCodecData when their sizes do not add up.

/// Replaces one of the same type. A version 0 description becomes version 1.
inline constexpr Call<2, 719, Error(Handle description, Handle data, FourCc type)> AddSoundDescriptionExtension;
/// A new handle with the extension's data; kNoSuchExtension when there is none.
inline constexpr Call<2, 720, Error(Handle description, Handle* data, FourCc type)> GetSoundDescriptionExtension;
/// A missing one is no error.
inline constexpr Call<2, 721, Error(Handle description, FourCc type)> RemoveSoundDescriptionExtension;

}  // namespace hvml
