// The host's frame window, and what it shares with the native menus.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "hvml/window_manager.h"

namespace hvml::windows {

struct HostFrameState {
  /// From the making of the frame window on.
  bool frameMode = false;
  HINSTANCE instance = nullptr;
  HWND window = nullptr;
  HMENU menu = nullptr;
  /// The last menu command that was translated into a click: its menu's id in the high half, its item in the low.
  uint32_t menuChoice = 0;
  /// The window of the last message that was translated.
  HWND lastMessageWindow = nullptr;
  HWND focus = nullptr;
  /// Where the click lies that stands for a command to close a window.
  std::optional<Point> closePoint;
};

HostFrameState& FrameState();
void ClearFrameState();

inline bool IsFrameWindow(HWND native) { return FrameState().frameMode && native == FrameState().window; }
/// The name of the class that the frame window shares with its children.
std::string FrameClassName(HINSTANCE instance);

int32_t CreateFrameWindow(const FrameWindowDescription* description);
int32_t CreateFrameWindowFromArgs(HINSTANCE instance, int32_t withoutFrame, const int32_t* opensCommandLine, Word);
int32_t CloseFrameWindow(Word);

/// Handles a message for the frame window or for a window of its class; nothing leaves it to default processing.
std::optional<LRESULT> HandleFrameMessage(HWND native, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace hvml::windows
