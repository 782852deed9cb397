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

/// The message of a key event for this virtual key, as it is without the character that it types: for backspace, tab,
/// the arrows and Delete their own codes, for any other key its virtual-key code.
uint32_t VirtualKeyToCharCode(uint32_t virtualKey);
/// What a key-down or auto-key event carries: without Ctrl or Alt, the character that the key types under Shift, Caps
/// Lock and Num Lock, with the key's virtual-key code beside it. The keys that VirtualKeyToCharCode maps, those that
/// type nothing, and every key held with Ctrl or Alt, carry what it gives.
uint32_t KeyDownCharCode(uint32_t virtualKey, uint32_t scanCode);

}  // namespace hvml::events
