// The sound manager's own state, its start and stop, and the calls that are about no one channel.
#pragma once

#include "hvml/sound.h"
#include "support/result.h"

namespace hvml::sound {

/// Under the sound lock.
struct SoundGlobals {
  uint16_t optionWord = 1;
  uint32_t defaultOutputVolume = kFullOutputVolume;
  Component defaultDevice = Component::kNone;  ///< Until it is known.
  /// For the next device that is opened.
  std::optional<uint32_t> pendingHardwareVolume;
};

/// kSoundHardwareUnavailable when the sound manager has not been started, or has been released.
Result<SoundGlobals*> Globals();

Error InitSoundManagerGlobals();
/// Closes every channel and every instance of the library's devices, and with them their threads.
void StopSoundManager();
void ForgetSoundManager();
Error ReleaseSoundCaches();

Error AnswerSoundControlQuery(uint16_t synthesizer, SoundCommand* query);
Error QueryManagerInfo(int16_t size, SoundManagerStatus* status);
Error GetSoundGlobalWord(uint16_t* value);
Error SetSoundGlobalWord(uint16_t value);

Error GetDefaultOutputDevice(Component* device);
Error SetDefaultOutputDevice(Component device);
Error GetOutputDeviceInfo(Component device, FourCc selector, void* value);
Error SetOutputDeviceInfo(Component device, FourCc selector, Word value);
Error GetHardwareVolume(uint32_t* volume);
Error SetHardwareVolume(uint32_t volume);
Error GetDefaultOutputVolume(uint32_t* volume);
Error SetDefaultOutputVolume(uint32_t volume);

}  // namespace hvml::sound
