// Posting events, and choosing the next one.
#include "core/events/events.h"

#include "core/dispatch/api_lock.h"
#include "core/events/calls.h"
#include "core/events/event_queue.h"
#include "core/host/clocks.h"
#include "core/low_memory/low_memory.h"
#include "core/tasks/synchronized_queue.h"
#include "core/windows/window_list.h"
#include "hvml/regions.h"

namespace hvml::events {
namespace {

constexpr uint32_t kFirstIntervalTicks = 32;
constexpr int16_t kNotPosted = 1;
constexpr DWORD kIdleMilliseconds = 10;

constexpr uint16_t kKeyPressMask = kKeyDownMask | kAutoKeyMask;
constexpr uint16_t kUserInputMask = kMouseDownMask | kMouseUpMask | kKeyPressMask | kKeyUpMask;

/// The Windows messages that are flushed with events of these kinds.
constexpr struct {
  uint16_t kinds;
  UINT message;
} kInputMessages[] = {
    {kMouseDownMask, WM_LBUTTONDOWN},
    {kMouseDownMask, WM_RBUTTONDOWN},
    {kMouseDownMask, WM_MBUTTONDOWN},
    {kMouseDownMask, WM_LBUTTONDBLCLK},
    {kMouseDownMask, WM_RBUTTONDBLCLK},
    {kMouseUpMask, WM_LBUTTONUP},
    {kMouseUpMask, WM_RBUTTONUP},
    {kMouseUpMask, WM_MBUTTONUP},
    {kKeyPressMask, WM_KEYDOWN},
    {kKeyPressMask, WM_SYSKEYDOWN},
    {kKeyUpMask, WM_KEYUP},
    {kKeyUpMask, WM_SYSKEYUP},
};

EventQueue gInput;
EventQueue gActivations;
SynchronizedQueue gHeaderCopy;

InputEvent EventNow(EventKind kind, uint32_t message) {
  return {kind, message, core::UpdateTickCount(), MouseOnScreen(), GetEventModifiers()};
}

std::optional<InputEvent> MakeUpdateEvent() {
  for (const ToolboxWindow window : windows::WindowChain()) {
    if (!(*window->updateRegion)->bounds.IsEmpty()) return EventNow(kUpdateEvent, ToWords(window));
  }
  return std::nullopt;
}

bool SelectQueuedEvent(uint16_t mask, InputEvent* event, bool remove) {
  std::optional<InputEvent> found = gActivations.Find(mask, remove);
  if (!found) found = gInput.Find(mask, remove);
  if (!found && (mask & kUpdateMask)) found = MakeUpdateEvent();
  if (event) *event = found ? *found : EventNow(kNullEvent, 0);
  return found.has_value();
}

/// An event that names a window which has been closed must reach nobody.
void DropStaleWindowEvents() {
  gActivations.RemoveIf([](const InputEvent& event) { return !windows::ListedWindow(WindowOf(event)); });
}

bool IsMessageWaiting(UINT first, UINT last) {
  MSG message;
  return PeekMessageA(&message, nullptr, first, last, PM_NOREMOVE);
}

void DiscardMessages(UINT kind) {
  MSG message;
  while (PeekMessageA(&message, nullptr, kind, kind, PM_REMOVE)) {
    // This one passes every filter, and is the host's.
    if (message.message == WM_QUIT) return PostQuitMessage(message.wParam);
  }
}

}  // namespace

void StartEventQueues() {
  StopEventQueues();
  core::CreateSynchronizedQueue(&gHeaderCopy);
  gHeaderCopy.userValue = EventQueue::kSlots;
  gLowMemory.doubleClickTicks = gLowMemory.caretBlinkTicks = kFirstIntervalTicks;
}

void StopEventQueues() {
  gInput.Clear();
  gActivations.Clear();
  if (gHeaderCopy.mutex) core::DisposeSynchronizedQueue(&gHeaderCopy);
  gHeaderCopy = {};
}

SynchronizedQueue* GetEventQueueHeaderCopy() { return &gHeaderCopy; }

EventQueueEntry* EnqueueInputEvent(const InputEvent& event) {
  if (event.kind == kActivateEvent) return gActivations.Append(event);
  return MaskOf(event.kind) & (kUserInputMask | kSystemEventMask) ? gInput.Append(event) : nullptr;
}

int16_t PostInputEvent(EventKind kind, uint32_t message, EventQueueEntry** entry) {
  InputEvent event = EventNow(kind, message);
  if (kind == kActivateEvent && WindowOf(event) == windows::FrontToolboxWindow()) event.modifiers |= kActiveModifier;
  EventQueueEntry* const queued = EnqueueInputEvent(event);
  if (!queued) return kNotPosted;
  if (entry) *entry = queued;
  return 0;
}

int16_t PostInputEventNoResult(EventKind kind, uint32_t message) { return PostInputEvent(kind, message, nullptr); }

bool GetNextInputEvent(uint16_t mask, InputEvent* event) {
  DropStaleWindowEvents();
  const bool found = SelectQueuedEvent(mask, event, true);
  PumpOneMessage();
  return found;
}

bool PeekNextInputEvent(uint16_t mask, InputEvent* event) {
  DropStaleWindowEvents();
  const bool found = SelectQueuedEvent(mask, event, false);
  PumpOneMessage();
  return found;
}

bool WaitForInputEvent(uint16_t mask, InputEvent* event, int32_t ticks, Word) {
  const uint32_t start = core::UpdateTickCount();
  do {
    if (GetNextInputEvent(mask, event)) return true;
    core::YieldGlobalLock();
  } while (int64_t{host::TicksSince(start)} < ticks);
  if (event) event->time = 0;
  return false;
}

bool IsInputEventAvailable(uint16_t mask, InputEvent* event) {
  constexpr UINT kLastKeyMessage = 0x108;
  if ((mask & kMouseDownMask) && IsMessageWaiting(WM_LBUTTONDOWN, WM_MBUTTONDBLCLK)) return true;
  if ((mask & kKeyDownMask) && IsMessageWaiting(WM_KEYDOWN, kLastKeyMessage)) return true;
  DropStaleWindowEvents();
  return SelectQueuedEvent(mask, event, false);
}

void FlushInputEvents(uint16_t mask, uint16_t stopMask) {
  if (mask == kEveryEvent && stopMask == 0) return gInput.Clear();

  const uint16_t unwanted = mask & ~stopMask & ~kSystemEventMask;
  uint16_t flushed = 0;
  gInput.RemoveIf([&](const InputEvent& event) {
    const uint16_t kind = MaskOf(event.kind) & unwanted;
    flushed |= kind;
    return kind != 0;
  });
  for (const auto [kinds, message] : kInputMessages) {
    if (kinds & flushed) DiscardMessages(message);
  }
}

int32_t PumpOneMessage() {
  MSG message;
  if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    SleepEx(kIdleMilliseconds, TRUE);
    return false;
  }
  TranslateMessage(&message);
  DispatchMessageA(&message);
  return true;
}

}  // namespace hvml::events
