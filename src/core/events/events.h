// The event manager, for the rest of the library.
#pragma once

#include "hvml/events.h"

namespace hvml::events {

void StartEventQueues();
void StopEventQueues();

/// The modifier keys as posted and polled events carry them.
uint16_t GetEventModifiers();

/// The message of a key event for this virtual key.
uint32_t VirtualKeyToCharCode(uint32_t virtualKey);

}  // namespace hvml::events
