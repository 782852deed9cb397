#include "core/windows/modal.h"

#include <array>
#include <vector>

#include "core/dispatch/api_lock.h"
#include "core/events/events.h"
#include "core/windows/binding.h"
#include "core/windows/window_list.h"
#include "core/windows/window_procedure.h"
#include "hvml/controls.h"
#include "hvml/dialogs.h"

namespace hvml::windows {
namespace {

constexpr int kHookKinds = 13;

std::array<HHOOK, kHookKinds> gHooks{};

/// A copy, since enabling a window sends it messages, and those reorder the list.
std::vector<HWND> WindowsOtherThan(HWND excepted) {
  std::vector<HWND> others;
  for (const ToolboxWindow window : WindowChain()) {
    const HWND native = NativeHandleFromWindow(window);
    if (native != excepted && native != GetDesktopWindow()) others.push_back(native);
  }
  return others;
}

/// 0 for none. A cancel key is a character, Escape or "." with Alt, so it is told by the character that the key
/// types: the virtual key of "." differs from it, and the one that equals it is Delete.
int16_t ItemForKey(const DialogWindowRecord& dialog, WPARAM key) {
  const uint32_t typed = LOWORD(MapVirtualKeyA(key, MAPVK_VK_TO_CHAR));
  const InputEvent event = {.kind = kKeyDownEvent, .message = typed, .modifiers = events::GetEventModifiers()};
  if (IsCancelKeyEvent(&event)) return dialog.cancelItem;
  return key == VK_RETURN || key == VK_CANCEL ? dialog.defaultItem : 0;
}

bool PressItemForKey(WPARAM key) {
  const core::GlobalLockScope lock;
  const ToolboxWindow front = FrontToolboxWindow();
  // A record that the binding made has no dialog's fields behind it.
  if (!front || front->kind != kDialogWindowKind || BindingOf(front).ownsRecord) return false;

  int16_t type = kUserDialogItem;
  Handle item = nullptr;
  ReadDialogItem(front, ItemForKey(*AsDialog(front), key), &type, &item, nullptr);
  if ((type & ~kDisabledDialogItem) == kUserDialogItem) return false;
  const ControlHandle control = item.As<ControlDescription>();
  return control && (*control)->highlight == 0 && ReportDialogHit(front, control, kMouseDownEvent);
}

LRESULT CALLBACK ModalKeyboardHook(int code, WPARAM key, LPARAM flags) {
  const bool isPress = code >= 0 && !(HIWORD(flags) & KF_UP);
  return isPress && PressItemForKey(key) ? true : CallNextHookEx(gHooks[WH_KEYBOARD], code, key, flags);
}

}  // namespace

HHOOK InstallWindowsHook(int kind, HOOKPROC routine, HINSTANCE module, DWORD thread) {
  if (kind < 0 || kind >= kHookKinds) return nullptr;
  if (gHooks[kind]) UnhookWindowsHookEx(gHooks[kind]);
  return gHooks[kind] = routine ? SetWindowsHookExA(kind, routine, module, thread) : nullptr;
}

void RemoveAllHooks() {
  for (int kind = 0; kind < kHookKinds; ++kind) InstallWindowsHook(kind, nullptr, nullptr, 0);
}

void BeginModalWindows(ToolboxWindow dialog, HWND owner) {
  const HWND own = NativeHandleFromWindow(dialog);
  if (owner && owner != own) EnableWindow(owner, false);
  for (const HWND other : WindowsOtherThan(own)) {
    if (IsWindowVisible(other)) EnableWindow(other, false);
  }
  InstallWindowsHook(WH_KEYBOARD, ModalKeyboardHook, nullptr, GetCurrentThreadId());
}

void EndModalHook() { InstallWindowsHook(WH_KEYBOARD, nullptr, nullptr, 0); }

void EndModalWindows(HWND owner) {
  for (const HWND other : WindowsOtherThan(owner)) EnableWindow(other, true);
  if (!owner) return;
  EnableWindow(owner, true);
  SetActiveWindow(owner);
}

}  // namespace hvml::windows
