// What windows need of the native menus, which lie in a layer above. Until those start, there are no menus.
#pragma once

#include <windows.h>

#include <cstdint>

namespace hvml::windows {

struct MenuHooks {
  /// A copy of the frame's menu bar for one of its children; null on failure.
  HMENU (*duplicateMenuBar)(HMENU bar) = [](HMENU) { return HMENU{}; };
  /// Before a window is destroyed.
  void (*destroyMenuBar)(HWND window) = [](HWND) {};
  /// Before the frame's own bar is destroyed.
  void (*emptyMenu)(HMENU menu) = [](HMENU) {};
  /// False for a command that no item has.
  bool (*lookupCommand)(uint16_t command, int16_t* menuId, int16_t* item) = [](uint16_t, int16_t*, int16_t*) {
    return false;
  };
  /// The user has closed the frame window.
  void (*postQuitCommand)(HWND frame) = [](HWND) {};
};

/// The menu manager fills this when it starts, and assigns `{}` when it stops.
inline MenuHooks gMenuHooks;

}  // namespace hvml::windows
