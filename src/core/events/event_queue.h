// A queue of at most twenty events, which drops its oldest to make room.
#pragma once

#include <array>
#include <bitset>
#include <optional>

#include "core/critical_section.h"
#include "core/tasks/linked_queue.h"
#include "hvml/events.h"

namespace hvml::events {

/// The bit of a mask that selects this kind.
constexpr uint16_t MaskOf(EventKind kind) { return kind <= kSystemEvent ? 1 << kind : 0; }

class EventQueue {
 public:
  static constexpr int kSlots = 20;

  EventQueueEntry* Append(const InputEvent& event);
  /// The oldest event that `mask` selects.
  std::optional<InputEvent> Find(uint16_t mask, bool remove);

  template <typename Predicate>
  void RemoveIf(Predicate unwanted) {
    const CriticalSection::Guard guard(lock_);
    for (EventQueueEntry* entry = queue_.first; entry; entry = entry->link) {
      if (unwanted(entry->event)) Remove(entry);
    }
  }

  void Clear() {
    RemoveIf([](const InputEvent&) { return true; });
  }

 private:
  /// The entry keeps its link.
  void Remove(EventQueueEntry* entry);

  CriticalSection lock_;
  std::array<EventQueueEntry, kSlots> slots_{};
  std::bitset<kSlots> inUse_;
  core::LinkedQueue<EventQueueEntry> queue_;
};

}  // namespace hvml::events
