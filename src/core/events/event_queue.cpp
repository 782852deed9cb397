#include "core/events/event_queue.h"

namespace hvml::events {

EventQueueEntry* EventQueue::Append(const InputEvent& event) {
  const CriticalSection::Guard guard(lock_);
  if (inUse_.all()) Remove(queue_.first);
  size_t slot = 0;
  while (inUse_[slot]) ++slot;

  inUse_[slot] = true;
  slots_[slot].event = event;
  core::InsertAfter(queue_, queue_.last, &slots_[slot]);
  return &slots_[slot];
}

std::optional<InputEvent> EventQueue::Find(uint16_t mask, bool remove) {
  const CriticalSection::Guard guard(lock_);
  for (EventQueueEntry* entry = queue_.first; entry; entry = entry->link) {
    if (!(mask & MaskOf(entry->event.kind))) continue;
    if (remove) Remove(entry);
    return entry->event;
  }
  return std::nullopt;
}

void EventQueue::Remove(EventQueueEntry* entry) {
  core::Unlink(queue_, entry);
  inUse_[entry - slots_.data()] = false;
}

}  // namespace hvml::events
