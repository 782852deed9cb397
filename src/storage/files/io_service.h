// The thread on which queued transfers run, one at a time and in order.
#pragma once

#include <functional>

namespace hvml::files {

using FileIoRequest = std::function<void()>;

void StartFileIoService();
void StopFileIoService();

/// Never waits: when too many requests are outstanding, or there is no thread, this one runs at once.
void QueueFileIoRequest(FileIoRequest request);

/// Runs the next waiting request, if there is one and the caller is the I/O thread.
bool ServeRequestIfOnIoThread();

}  // namespace hvml::files
