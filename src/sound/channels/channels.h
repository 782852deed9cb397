// The calls about channels.
#pragma once

#include "hvml/sound.h"
#include "sound/manager/device_link.h"

namespace hvml::sound {

Error SoundChannelCreate(SoundChannel** record, uint16_t synthesizer, uint32_t initFlags, SoundCallback* callback);
Error SoundChannelDispose(SoundChannel* record, bool quietNow);
Error ReinitChannel(SoundChannel* record, Word mustBeZero, uint16_t synthesizer);
Error QueueSoundCommand(SoundChannel* record, const SoundCommand* command, bool noWait);
Error RunSoundCommandNow(SoundChannel* record, const SoundCommand* command);
Error ChannelCommand84(SoundChannel* record, SoundDoubleBufferHeader* header);
Error GetSoundChannelStatus(SoundChannel* record, int16_t size, SoundChannelStatus* status);
Error GetChannelInfo(SoundChannel* record, FourCc selector, void* value);
Error SetChannelInfo(SoundChannel* record, FourCc selector, Word value);
Error PlaySoundResource(SoundChannel* record, Handle resource, bool asynchronous);

/// Starts the blocks whose start the calling thread held, with a call for each device, so that they begin on one frame.
void StartHeldBlocks();
/// Until the next hold. Not under the sound lock.
void StopWatchingHeldStarts();
/// Whether the calling thread holds the start of a block on the device.
bool HoldsStartOn(const DeviceLink& device);

int16_t CountChannels();
/// Silences and closes the channels that the host has left open, without a word to the host.
void AbandonChannels();

}  // namespace hvml::sound
