// Owners for the host's drawing objects.
#pragma once

#include <windows.h>

#include "core/handles.h"

namespace hvml::windows {

inline void DeleteGdiObject(HGDIOBJ object) { DeleteObject(object); }

/// `GdiObject<HRGN>`, `GdiObject<HBRUSH>`...
template <typename T>
using GdiObject = Owned<T, DeleteGdiObject>;

/// The device context of a window's client area; for null, of the whole screen.
class WindowContext : Pinned {
 public:
  explicit WindowContext(HWND native) : native_(native), context_(GetDC(native)) {}
  ~WindowContext() {
    if (context_) ReleaseDC(native_, context_);
  }

  /// Null on failure.
  HDC Get() const { return context_; }

 private:
  HWND native_;
  HDC context_;
};

}  // namespace hvml::windows
