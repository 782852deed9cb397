// The routines behind the event manager's calls.
#pragma once

#include <windows.h>

#include "core/events/events.h"

namespace hvml::events {

void GetMousePosition(Point* position);
Point MouseOnScreen();
bool IsMouseButtonDown();
bool IsButtonDownNow();
void ReadKeyboardMap(uint32_t* map);
/// The modifier keys as translated events carry them.
uint16_t TranslatedModifiers();

/// Null for a kind that is never queued.
EventQueueEntry* EnqueueInputEvent(const InputEvent& event);
int16_t PostInputEvent(EventKind kind, uint32_t message, EventQueueEntry** entry);
int16_t PostInputEventNoResult(EventKind kind, uint32_t message);
bool GetNextInputEvent(uint16_t mask, InputEvent* event);
bool PeekNextInputEvent(uint16_t mask, InputEvent* event);
bool WaitForInputEvent(uint16_t mask, InputEvent* event, int32_t ticks, Word);
bool IsInputEventAvailable(uint16_t mask, InputEvent* event);
void FlushInputEvents(uint16_t mask, uint16_t stopMask);
SynchronizedQueue* GetEventQueueHeaderCopy();

int32_t NativeMessageToEvent(MSG* message, InputEvent* event);
int32_t NativeMessagePartsToEvent(HWND window, uint32_t message, Word wParam, int32_t lParam, InputEvent* event);
int32_t PumpOneMessage();

}  // namespace hvml::events
