// The event manager, for the rest of the library.
#pragma once

#include "hvml/events.h"

namespace hvml::events {

void StartEventQueues();
void StopEventQueues();

/// The modifier keys as posted and polled events carry them.
uint16_t GetEventModifiers();

/// A null event with the time, mouse position and modifier keys of the message being handled.
void FillEventFromCurrentMessage(InputEvent* event);

/// The message of a key event for this virtual key.
uint32_t VirtualKeyToCharCode(uint32_t virtualKey);

}  // namespace hvml::events
