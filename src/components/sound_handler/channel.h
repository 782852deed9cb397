// The handler's sound channel, its clock and its output device.
#pragma once

#include "components/sound_handler/handler.h"

namespace hvml::sound_handler {

/// Does nothing when there is a channel already.
Error OpenChannel(Handler& sound);
/// Stops playing. The channel itself stays for as long as its clock drives the movie.
void GiveUpChannel(Handler& sound);
/// The same for good: a movie that the clock still drives gets the default clock.
void CloseChannel(Handler& sound);

/// Runs a command at once; kBadSoundChannel without a channel.
Error Command(const Handler& sound, SoundCommandNumber number, int16_t param1 = 0, Word param2 = 0);

uint32_t ChannelFlags(const Handler& sound);

/// Tells the channel's decompressor what a version 1 description says for it.
void SendCompressionInfo(const Handler& sound, int32_t descriptionIndex);

Error GetSoundClock(Handler& sound, ComponentInstance* clock);
Error GetSoundOutput(const Handler& sound, Component* output);
Error SetSoundOutput(Handler& sound, Component output);

}  // namespace hvml::sound_handler
