#include "storage/files/io_service.h"

#include <deque>

#include "core/critical_section.h"
#include "core/tasks/service_thread.h"

namespace hvml::files {
namespace {

/// Counting those that are being performed.
constexpr int kMaxOutstandingRequests = 32;

core::ServiceThread gThread;
CriticalSection gGuard;
std::deque<FileIoRequest> gWaiting;
int gOutstanding = 0;

bool ServeNextRequest() {
  CriticalSection::Guard guard(gGuard);
  if (gWaiting.empty()) return false;
  const FileIoRequest request = std::move(gWaiting.front());
  gWaiting.pop_front();
  {
    CriticalSection::Unguard unguard(gGuard);
    request();
  }
  --gOutstanding;
  return true;
}

void FileIoThreadMain(core::ServiceThread& thread, void*) {
  while (ServeNextRequest() || thread.Wait()) {
  }
}

bool TryToQueue(FileIoRequest& request) {
  CriticalSection::Guard guard(gGuard);
  if (!gThread.Running() || gOutstanding == kMaxOutstandingRequests) return false;
  gWaiting.push_back(std::move(request));
  ++gOutstanding;
  return true;
}

}  // namespace

void StartFileIoService() { gThread.Start(FileIoThreadMain, THREAD_PRIORITY_ABOVE_NORMAL); }

void StopFileIoService() { gThread.Stop(); }

void QueueFileIoRequest(FileIoRequest request) {
  if (TryToQueue(request)) {
    gThread.Wake();
  } else {
    request();
  }
}

bool ServeRequestIfOnIoThread() { return gThread.IsCurrent() && ServeNextRequest(); }

}  // namespace hvml::files
