#include "core/tasks/service_thread.h"

#include "core/dispatch/api_lock.h"

namespace hvml::core {
namespace {

constexpr DWORD kStopPatienceMilliseconds = 5000;

}  // namespace

ServiceThread::~ServiceThread() {
  if (wakeEvent_) CloseHandle(wakeEvent_);
}

Error ServiceThread::Start(Routine* routine, int priority, void* context) {
  if (Running()) {
    if (!stopping_) return Error::kNone;
    // Asked to stop by its own routine, which has not yet returned: on the thread itself it goes on, and elsewhere the
    // new thread comes once it has ended.
    if (IsCurrent()) {
      stopping_ = false;
      return Error::kNone;
    }
    Join();
  }
  if (!wakeEvent_) wakeEvent_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
  if (!wakeEvent_) return Error::kFailed;
  // A stop that found the thread busy leaves its wake unheard, and the new thread must not take it for one.
  ResetEvent(wakeEvent_);

  routine_ = routine;
  context_ = context;
  stopping_ = false;
  // Suspended, so that it is exempt before its first call.
  thread_ = CreateThread(nullptr, 0, Run, this, CREATE_SUSPENDED, &id_);
  if (!thread_) return Error::kFailed;
  LockExemptThreadAdd(id_);
  SetThreadPriority(thread_, priority);
  ResumeThread(thread_);
  return Error::kNone;
}

void ServiceThread::Stop() {
  if (!Running()) return;
  stopping_ = true;
  Wake();
  Join();
}

void ServiceThread::StopSoon() {
  if (Running()) stopping_ = true;
}

void ServiceThread::Join() {
  if (WaitForSingleObject(thread_, kStopPatienceMilliseconds) != WAIT_OBJECT_0) TerminateThread(thread_, 0);
  LockExemptThreadRemove(std::exchange(id_, 0));
  CloseHandle(std::exchange(thread_, nullptr));
}

void ServiceThread::Wake() {
  if (wakeEvent_) SetEvent(wakeEvent_);
}

bool ServiceThread::Wait(DWORD milliseconds) {
  return !stopping_ && WaitForSingleObject(wakeEvent_, milliseconds) != WAIT_FAILED && !stopping_;
}

DWORD WINAPI ServiceThread::Run(void* self) {
  auto& thread = *static_cast<ServiceThread*>(self);
  thread.routine_(thread, thread.context_);
  return 0;
}

}  // namespace hvml::core
