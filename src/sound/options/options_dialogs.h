// The modal dialogs in which the user changes a sound component's settings. Cancelling changes nothing.
#pragma once

#include "sound/devices/device_settings.h"

namespace hvml::sound {

enum OptionsDialog : int16_t {
  kByteOrderDialog24 = -20605,
  kByteOrderDialog32 = -20603,
  kDirectSoundDialog = -20165,
  kWaveOutDialog = -20164,
};

Error AskForByteOrder(OptionsDialog id, bool& littleEndian);

/// The buffers' duration and, if the dialog has a second field, their number, each kept within what the device takes
/// in the settings' format. Call it without the sound lock.
void AskForBuffering(OptionsDialog id, const DeviceSettings& defaults, DeviceSettings& settings);

}  // namespace hvml::sound
