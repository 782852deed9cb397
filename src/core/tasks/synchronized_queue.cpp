/*
 * Guards a linked queue of caller-owned elements with a mutex that is kept in the queue record
 * itself. Creation fills in the record, adding and removing hold the mutex while the shared list
 * helpers change the links, and disposal closes it. So a queue must be created before it is used,
 * and nobody may be using it when it is disposed of.
 */
#include "core/tasks/synchronized_queue.h"

#include <windows.h>

#include "core/tasks/linked_queue.h"
#include "support/scope.h"

namespace hvml::core {
namespace {

class [[nodiscard]] QueueLock : Pinned {
 public:
  // Waits without limit. A Windows mutex is recursive, so a thread that holds it already does not
  // block itself.
  explicit QueueLock(const SynchronizedQueue& queue) : mutex_(queue.mutex) { WaitForSingleObject(mutex_, INFINITE); }
  ~QueueLock() { ReleaseMutex(mutex_); }

 private:
  HANDLE mutex_;
};

}  // namespace

// Null means that the mutex could not be made.
void* CreateSynchronizedQueue(SynchronizedQueue* queue) {
  queue->flags = 0;
  queue->mutex = CreateMutexA(nullptr, FALSE, nullptr);
  queue->first = nullptr;
  queue->last = nullptr;
  return queue->mutex;
}

// Leaves the elements and their links alone; nonzero when the handle was closed.
int32_t DisposeSynchronizedQueue(SynchronizedQueue* queue) {
  const BOOL closed = CloseHandle(queue->mutex);
  queue->mutex = nullptr;
  return closed;
}

// An element that is queued already keeps its place.
void EnqueueSynchronized(void* element, SynchronizedQueue* queue) {
  if (!element || !queue) return;
  QueueLock lock(*queue);
  AppendOnce(*queue, static_cast<QueueElement*>(element));
}

// Removes this very element, wherever it stands; kFailed also when it is not queued.
Error DequeueSynchronized(void* element, SynchronizedQueue* queue) {
  if (!element || !queue) return Error::kFailed;
  QueueLock lock(*queue);
  return Unlink(*queue, static_cast<QueueElement*>(element)) ? Error::kNone : Error::kFailed;
}

}  // namespace hvml::core
