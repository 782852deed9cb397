#include <deque>
#include <functional>

#include "core/handles.h"
#include "harness/host_window.h"
#include "harness/sound_capture.h"
#include "harness/temp_files.h"
#include "hvml/dialogs.h"

namespace hvml {
namespace {

const KeptPreferences gKeptPreferences;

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

  static Step Read(int16_t field, std::string& text) {
    return [=, &text] {
      PString shown = {};
      ReadDialogItemText(DialogItemHandle(FrontToolboxWindow(), field), &shown);
      text = shown.View();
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

TEST_CASE_FIXTURE(User, "a number that does not fit its setting is kept as the nearest that the device takes") {
  const ComponentKey key = {kSoundOutputDeviceType, kWaveOutDevice};
  const Component device = NextMatchingComponent(Component::kNone, &key);
  SoundRate rate = 0;
  int16_t size = 0, channels = 0;
  REQUIRE(GetOutputDeviceInfo(device, kSoundInfoSampleRate, &rate) == Error::kNone);
  REQUIRE(GetOutputDeviceInfo(device, kSoundInfoSampleSize, &size) == Error::kNone);
  REQUIRE(GetOutputDeviceInfo(device, kSoundInfoChannelCount, &channels) == Error::kNone);
  const uint64_t bytesPerSecond = uint64_t{rate >> 16} * size / 8 * channels;
  REQUIRE(bytesPerSecond > 0);
  // The longest buffers whose bytes a 32-bit count still holds.
  const std::string longest = std::to_string(UINT32_MAX / bytesPerSecond);
  std::string most;
  for (const std::deque<Step>& script : std::initializer_list<std::deque<Step>>{
           {Type(5, "99999999999"), Type(7, "0"), Press("OK")},
           {See(5, longest), See(7, "1"), Type(5, "30"), Type(7, "99999999999"), Press("OK")},
           {See(5, "30"), Read(7, most), Press("Default"), Press("OK")}}) {
    Will(script);
    CHECK(SetOutputDeviceInfo(device, kSoundInfoOptionsDialog, 0) == Error::kNone);
    CHECK(steps.empty());
  }
  // As many buffers as fit a signed 32-bit count of bytes: each of 30 ms takes those bytes, and less than 300 more
  // for its rounding and its header.
  const uint64_t buffers = std::stoull(most);
  const uint64_t bytesEach = bytesPerSecond * 30 / 1000;
  CAPTURE(buffers);
  CHECK(buffers * bytesEach <= INT32_MAX);
  CHECK(buffers * (bytesEach + 300) > INT32_MAX);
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
