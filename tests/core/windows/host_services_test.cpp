/*
 * Checks the services that the library draws from Windows: clocks, folders, clipboard, settings,
 * the shared mutex, links, modal dialogs, the frame's menu hooks and window metrics. The cases
 * compare the library's answers with those of Windows itself, or with what a second thread or
 * process sees. For links the program is its own test subject: registered as the handler, it is
 * started by the shell call, and a static initializer signals a named event and ends the process
 * before any test runs.
 */
#include "hvml/host_services.h"

#include <ctime>

#include "core/host/clipboard.h"
#include "core/host/links.h"
#include "core/host/paths.h"
#include "core/host/process_mutex.h"
#include "core/host/settings.h"
#include "core/low_memory/low_memory.h"
#include "core/windows/frame.h"
#include "core/windows/menu_hooks.h"
#include "core/windows/metrics.h"
#include "core/windows/modal.h"
#include "core/windows/window_list.h"
#include "harness/host_window.h"
#include "harness/temp_files.h"
#include "hvml/dates.h"

namespace hvml {
namespace {

TEST_CASE_FIXTURE(Started, "the clocks") {
  // A second is 60 ticks. Six times the first time is 4,294,966,800, just below 2^32, and six
  // times the second is above it, so a conversion that multiplied by 6 in 32 bits would wrap
  // between them.
  CHECK(core::TicksBetween(core::TicksAt(715'827'800), core::TicksAt(715'827'800 + 1000)) == 60);

  const uint32_t start = CurrentTicks();
  const uint64_t before = MicrosecondsNow(nullptr);
  uint32_t end = 0;
  WaitTicks(-1, nullptr);
  const uint32_t answered = WaitTicks(3, &end);
  CHECK(answered == end);
  CHECK(core::TicksBetween(start, end) >= 3);
  // Three ticks last 50 milliseconds, but the wait can begin just before a tick changes, so little
  // more than two full ticks, 33 milliseconds, are certain.
  CHECK(MicrosecondsNow(nullptr) - before >= 33'000);

  // No time zone is more than a day from universal time.
  uint32_t seconds = 0;
  CurrentSecondsSince1904(&seconds);
  const auto universal = static_cast<uint32_t>(std::time(nullptr)) + kSecondsFrom1904To1970;
  // The unsigned difference is read as signed, so that a local time behind universal time gives a
  // small negative number: five hours behind is -18,000.
  CHECK(std::abs(static_cast<int32_t>(seconds - universal)) < 24 * 60 * 60);
}

TEST_CASE_FIXTURE(Started, "special folders") {
  // The results start with values that the call has to replace, so a result left unwritten shows
  // up.
  char path[kFolderPathCapacity] = "x";
  int16_t volume = 1;
  int32_t directory = 1;
  CHECK(FindFolderEntry(0, kPreferencesFolder, false, &volume, &directory, path) == Error::kNone);
  // The preferences folder is the program's own, and its path ends in a separator, so a file name
  // can be appended directly.
  CHECK(path + std::string("test_library_host_services.exe") == host::OwnModuleFileName());
  CHECK((volume == 0 && directory == 0));
  CHECK(FindFolderEntry(0, kTemporaryFolder, false, &volume, &directory, path) == Error::kNone);
  CHECK(FindFolderEntry(0, "desk"_cc, true, &volume, &directory, path) == Error::kFileNotFound);
  // A failed search clears the path instead of leaving the one from the call before.
  CHECK(path[0] == '\0');
}

TEST_CASE("the clipboard") {
  CHECK(host::PutClipboardData(AsBytes("abcde"), "PICT"_cc) == Error::kNone);
  CHECK(IsClipboardFormatAvailable(RegisterClipboardFormatA("PICT")));
  CHECK(host::ClipboardDataSize("PICT"_cc) == 5);
  CHECK(host::ClipboardDataSize("TEXT"_cc) == 0);
  Bytes buffer(4, '.');
  // The span is shorter than the five bytes on the clipboard, so the copy stops at three and the
  // last dot stays.
  CHECK(host::CopyClipboardData(ByteSpan(buffer).first(3), "PICT"_cc) == 3);
  CHECK(AsText(buffer) == "abc.");

  // While this thread holds the clipboard open for another window, the other thread's attempt
  // cannot open it and has to report failure.
  REQUIRE(OpenClipboard(GetDesktopWindow()));
  Error outcome = Error::kNone;
  TestThread([&] { outcome = host::PutClipboardData(buffer, "TEXT"_cc); });
  CloseClipboard();
  CHECK(outcome == Error::kFailed);
}

TEST_CASE("settings, and the mutex that processes share") {
  CHECK(host::SettingsFilePath().ends_with("test_library_host_services.ini"));
  const TempFolder folder;
  const host::Setting setting = {"Sound", "Level", folder.File("settings.ini").path};
  setting.WriteNumber(-70000);
  CHECK(setting.ReadNumber(5) == -70000);
  CHECK(setting.ReadString() == "-70000");
  // A stored zero counts as no value, so reading it gives the default.
  setting.WriteNumber(0);
  CHECK(setting.ReadNumber(5) == 5);

  DWORD other = WAIT_FAILED;
  CHECK(host::WaitCrossProcessMutex() == WAIT_OBJECT_0);
  // The wait has to come from another thread, because a mutex lets the thread that owns it in
  // again.
  TestThread([&] { other = host::WaitCrossProcessMutex(0); });
  host::ReleaseCrossProcessMutex();
  CHECK(other == WAIT_TIMEOUT);
}

/// The mark that a program started for `target` leaves: the target and the program's own file name.
std::string LinkMark(std::string_view target, std::string_view program) {
  return std::string(target) + '@' + std::string(program.substr(host::FolderPartOfPath(program).size()));
}

// Started in place of a browser, this program leaves its mark.
const bool kWasStartedForLink = [] {
  // The registered command also holds "-x %1", yet the target must be the sole argument. The mark
  // is therefore left only if the command's own arguments are dropped and the target arrives in
  // one piece despite its spaces.
  if (__argc != 2 || !std::string_view(__argv[1]).starts_with("link:")) return false;
  SetEvent(OpenEventA(EVENT_MODIFY_STATE, false, LinkMark(__argv[1], host::OwnModuleFileName()).c_str()));
  std::_Exit(0);
}();

TEST_CASE("a link starts the program that is registered for links, or else the one for web pages") {
  const auto registerValue = [](const char* key, const std::string& value) {
    REQUIRE(RegSetValueA(HKEY_LOCAL_MACHINE, key, REG_SZ, value.c_str(), value.size()) == ERROR_SUCCESS);
  };
  const auto registerProgram = [&](const char* extension, const char* fileType, const std::string& program) {
    registerValue((std::string("Software\\Classes\\") + extension).c_str(), fileType);
    // Windows finds a program in two steps: the extension names a file type, and the file type
    // holds the command.
    registerValue((std::string("Software\\Classes\\") + fileType + "\\shell\\open\\command").c_str(),
                  '"' + program + "\" -x %1");
  };
  constexpr std::string_view kTarget = "link:with a space";
  const std::string pages = host::OwnModuleFileName();

  // A second program, which the library beside it lets start.
  const TempFolder folder;
  const std::string links = folder.File("links.exe").path;
  const std::string library = std::string(host::FolderPartOfPath(pages)) + "hvml.dll";
  REQUIRE(CopyFileA(pages.c_str(), links.c_str(), true));
  REQUIRE(CopyFileA(library.c_str(), folder.File("hvml.dll").path.c_str(), true));

  registerProgram(".htm", "TestPage", pages);
  registerProgram(".url", "TestLink", links);
  // Both events must exist before the link is opened, since the started program only opens them.
  // They reset themselves after a successful wait, so byPages can serve both halves of the case.
  const HANDLE byLinks = CreateEventA(nullptr, false, false, LinkMark(kTarget, links).c_str());
  const HANDLE byPages = CreateEventA(nullptr, false, false, LinkMark(kTarget, pages).c_str());
  host::OpenDocumentWithShell(kTarget);
  CHECK(WaitForSingleObject(byLinks, kPatienceMilliseconds) == WAIT_OBJECT_0);
  CHECK(WaitForSingleObject(byPages, 0) == WAIT_TIMEOUT);
  // The copy can go once it has ended.
  CHECK(Eventually([&] { return DeleteFileA(links.c_str()); }));

  // Without a program for links, the one for web pages starts.
  registerValue("Software\\Classes\\.url", "TestNothing");
  host::OpenDocumentWithShell(kTarget);
  CHECK(WaitForSingleObject(byPages, kPatienceMilliseconds) == WAIT_OBJECT_0);
  CloseHandle(byLinks);
  CloseHandle(byPages);
}

TEST_CASE_FIXTURE(Started, "a modal dialog disables the other windows for its time") {
  const HostWindow owner;
  const HostWindow other;
  const HostWindow dialog;
  CHECK(windows::OwnerWindowForDialogs() == dialog.native);
  windows::BeginModalWindows(dialog.window, owner.native);
  // A window that is neither the owner nor the dialog is disabled as well.
  CHECK((!IsWindowEnabled(owner.native) && !IsWindowEnabled(other.native) && IsWindowEnabled(dialog.native)));

  // Without a default item the key is passed on.
  TypeKey(VK_RETURN);
  CHECK(AwaitEvent(kKeyDownMask).Character() == VK_RETURN);

  windows::EndModalHook();
  windows::EndModalWindows(owner.native);
  CHECK(IsWindowEnabled(other.native));
  CHECK(GetActiveWindow() == owner.native);
}

TEST_CASE_FIXTURE(Started, "the frame and its children call up into the menus") {
  // Static, because a lambda that becomes a plain function pointer cannot capture a local
  // variable.
  static int quits;
  const windows::MenuHooks hooks = {
      .duplicateMenuBar = [](HMENU) { return CreateMenu(); },
      .lookupCommand =
          [](uint16_t command, int16_t* menu, int16_t* item) {
            *menu = 130;
            *item = command;
            return true;
          },
      .postQuitCommand = [](HWND) { ++quits; },
  };
  const ScopedValue installed(windows::gMenuHooks, hooks);
  REQUIRE(CreateFrameWindowFromArgs(GetModuleHandleA(nullptr), false, nullptr, 0));
  const HWND frame = windows::FrameState().window;
  SendMessageA(frame, WM_COMMAND, 7, 0);
  // The menu is in the upper 16 bits and the item in the lower: 130 and 7 give 8,519,687.
  CHECK(windows::FrameState().menuChoice == (130 << 16 | 7));
  // Closing only asks for the program to quit; the frame itself stays and is used further below.
  SendMessageA(frame, WM_CLOSE, 0, 0);
  CHECK(quits == 1);

  const Rect bounds = {100, 100, 200, 300};
  const ToolboxWindow child = NewToolboxWindowCString(nullptr, &bounds, "", true, kFrameChildWindow, nullptr, true, 0);
  CHECK(GetMenu(NativeHandleFromWindow(child)) != nullptr);
  // The frame is hidden while its child is open and returns once the child is disposed of.
  CHECK_FALSE(IsWindowVisible(frame));
  DisposeToolboxWindow(child);
  CHECK(IsWindowVisible(frame));
  CloseFrameWindow(0);
  DestroyWindow(frame);
}

TEST_CASE_FIXTURE(Started, "a window's background, border and place on the screen") {
  const Rect bounds = RectOfSize(200, 100);
  const ToolboxWindow window = NewToolboxWindowCString(nullptr, &bounds, "", false, kPlainBoxWindow, nullptr, false, 0);
  const ToolboxWindow document = NewToolboxWindowCString(nullptr, &bounds, "", false, 4, nullptr, false, 0);
  CHECK(windows::NativeRgb(windows::WindowClassBackgroundColor(NativeHandleFromWindow(document))) ==
        GetSysColor(COLOR_WINDOW));
  CHECK(windows::BorderWidthEntry(window) == GetSystemMetrics(SM_CXBORDER));

  windows::CenterWindowOnMainScreen(window);
  const Rect frame = (*window->structureRegion)->bounds;
  CHECK(frame.left == (GetSystemMetrics(SM_CXSCREEN) - frame.Width()) / 2);
  // A third of the free height goes above the window and two thirds below: a frame 100 high on a
  // screen 700 high starts at 200.
  CHECK(frame.top == (GetSystemMetrics(SM_CYSCREEN) - frame.Height()) / 3);
  DisposeToolboxWindow(window);
  DisposeToolboxWindow(document);
}

}  // namespace
}  // namespace hvml
