// Recording through input drivers.
#pragma once

#include "hvml/sound_input.h"

namespace hvml::sound {

Error DescribeInputDevice(int16_t index, PString* name, Handle* icon);
Error OpenInputDevice(const PString* name, int16_t permission, SoundInputDevice* device);
Error CloseInputDevice(SoundInputDevice device);
// The block must outlive an asynchronous recording, which writes its outcome there when it ends.
Error RecordIntoBuffer(SoundInputBlock* block, bool asynchronous);
// Converts in place; the value is left alone when the device's data rate cannot be had.
Error InputTimeToBytes(SoundInputDevice device, uint32_t* value);
Error InputBytesToTime(SoundInputDevice device, uint32_t* value);
Error GetInputLevels(SoundInputDevice device, Word status, int16_t* meterLevel, uint32_t* bytes1, uint32_t* bytes2,
                     uint32_t* milliseconds1, uint32_t* milliseconds2);
void ForgetRecording();

// Forwards a call to the driver unchanged, and only renames kBadInstance to the error that sound
// input callers expect.
template <const auto& kCall, typename... Arguments>
Error TellDriver(SoundInputDevice device, Arguments... arguments) {
  const Error answer = kCall(device, arguments...);
  return answer == Error::kBadInstance ? Error::kBadSoundInputDevice : answer;
}

}  // namespace hvml::sound
