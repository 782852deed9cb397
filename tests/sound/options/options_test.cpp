#include <deque>
#include <functional>

#include "core/handles.h"
#include "harness/host_window.h"
#include "harness/sound_capture.h"
#include "hvml/dialogs.h"

namespace hvml {
namespace {

/// Plays the user, who takes one step each time that a modal dialog is idle.
struct User : Started {
  using Step = std::function<void()>;

  void Will(std::deque<Step> script) {
    steps = std::move(script);
    SetTimer(nullptr, 0, 50, TakeStep);
  }

  static void CALLBACK TakeStep(HWND, UINT, UINT_PTR timer, DWORD) {
    const ToolboxWindow dialog = FrontToolboxWindow();
    if (!IsWindowVisible(NativeHandleFromWindow(dialog)) || dialog->kind != kDialogWindowKind) return;
    const DialogItemList& items = **AsDialog(dialog)->items;
    if (!items.inModalLoop || items.hitKind != kNullEvent) return;
    const Step step = std::move(steps.front());
    steps.pop_front();
    if (steps.empty()) KillTimer(nullptr, timer);
    step();
  }

  static Step Press(const char* title) {
    return
        [=] { SendMessageA(FindWindowExA(NativeHandleFromWindow(FrontToolboxWindow()), 0, 0, title), BM_CLICK, 0, 0); };
  }

  static Step Enter(int16_t field, const char* text) {
    return [=] { ChangeDialogItemTextC(DialogItemHandle(FrontToolboxWindow(), field), text); };
  }

  /// Each character as the field receives it from the keyboard; the field has the focus, and all its text selected.
  static Step Type(int16_t field, const char* keys) {
    return [=] {
      const ToolboxWindow dialog = FrontToolboxWindow();
      SelectEditItemRange(dialog, field, 0, INT16_MAX);
      HWND edit = nullptr;
      control_component::GetNativeWindow(ReadControlComponent(DialogItemControl(dialog, field)), &edit);
      for (const char* key = keys; *key; ++key) SendMessageA(edit, WM_CHAR, *key, 0);
    };
  }

  static Step See(int16_t field, std::string_view expected) {
    return [=] {
      PString text = {};
      ReadDialogItemText(DialogItemHandle(FrontToolboxWindow(), field), &text);
      CHECK(text.View() == expected);
    };
  }

  static inline std::deque<Step> steps;
};

TEST_CASE_FIXTURE(User, "a device keeps only the buffering that the user confirms") {
  const ComponentKey key = {kSoundOutputDeviceType, kWaveOutDevice};
  const Component device = NextMatchingComponent(Component::kNone, &key);
  for (const std::deque<Step>& script : std::initializer_list<std::deque<Step>>{
           {Type(5, "x4\b4.5"), Enter(7, "6"), Press("OK")},  // Only digits and backspace reach the field.
           {See(5, "45"), Press("Default"), See(5, "30"), See(7, "9"), Press("Cancel")},
           {See(5, "45"), See(7, "6"), Press("Default"), Press("OK")}}) {
    Will(script);
    CHECK(SetOutputDeviceInfo(device, kSoundInfoOptionsDialog, 0) == Error::kNone);
    CHECK(steps.empty());
  }
}

TEST_CASE_FIXTURE(User, "a compressor takes only the byte order that the user confirms") {
  constexpr size_t kByteOrderFlag = 20;
  const ComponentInstance compressor = OpenFirstWorkingComponentOrZero(kSoundCompressorType, kSoundInteger32);
  for (const bool confirms : {false, true}) {
    Will({Press("Little Endian"), Press(confirms ? "OK" : "Cancel")});
    CHECK(ChangeInfo(compressor, {}, kSoundInfoOptionsDialog, 0) == Error::kNone);
    OwnedHandle atoms;
    REQUIRE(QueryInfo(compressor, {}, kSoundInfoFormatAtoms, atoms.Out()) == Error::kNone);
    CHECK(BytesOf(atoms.Get())[kByteOrderFlag] == confirms);
  }
  CloseInstance(compressor);
}

}  // namespace
}  // namespace hvml
