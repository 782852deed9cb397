#pragma once

#include <optional>

#include "core/tasks/linked_queue.h"
#include "hvml/tasks.h"

namespace hvml::core {

/// The active timer tasks in order of due time. Times are milliseconds on a clock that wraps.
class TimerQueue {
 public:
  void Schedule(TimeTask& task, int32_t delay, int32_t now);
  void Remove(TimeTask& task, int32_t now);

  /// Negative when the first task is overdue; nothing when there is no task.
  std::optional<int32_t> TimeToFirst(int32_t now) const;

  /// Takes the first task if it is due within `window`; otherwise null.
  TimeTask* TakeDue(int32_t now, int32_t window);

 private:
  void Deactivate(TimeTask& task);

  LinkedQueue<TimeTask> tasks_;
};

}  // namespace hvml::core
