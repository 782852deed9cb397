// The beep and the taskbar.
#pragma once

#include <cstdint>

namespace hvml::host {

void SystemBeep(int16_t kind);
int32_t SetTaskbarVisible(bool shown);
bool IsTaskbarVisible();

}  // namespace hvml::host
