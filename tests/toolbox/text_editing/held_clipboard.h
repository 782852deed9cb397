// The clipboard held open by another thread's window for the length of a scope, as another program may hold it.
#pragma once

#include <windows.h>

#include "harness/test.h"

namespace hvml {

class HeldClipboard {
 public:
  HeldClipboard() : thread_(CreateThread(nullptr, 0, Hold, this, 0, nullptr)) {
    WaitForSingleObject(opened_, INFINITE);
  }

  ~HeldClipboard() {
    SetEvent(release_);
    WaitForSingleObject(thread_, INFINITE);
    DWORD held = 0;
    GetExitCodeThread(thread_, &held);
    CHECK(held == 1);
    for (const HANDLE handle : {thread_, opened_, release_}) CloseHandle(handle);
  }

 private:
  static DWORD WINAPI Hold(void* context) {
    auto& self = *static_cast<HeldClipboard*>(context);
    // Opened for a window, which an opening for none cannot take over.
    const HWND window = CreateWindowA("STATIC", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    const BOOL opened = OpenClipboard(window);
    SetEvent(self.opened_);
    WaitForSingleObject(self.release_, INFINITE);
    if (opened) CloseClipboard();
    DestroyWindow(window);
    return opened;
  }

  const HANDLE opened_ = CreateEventA(nullptr, true, false, nullptr);
  const HANDLE release_ = CreateEventA(nullptr, true, false, nullptr);
  const HANDLE thread_;
};

}  // namespace hvml
