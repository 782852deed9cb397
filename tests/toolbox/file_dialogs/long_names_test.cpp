// Names typed into the file dialogs that are too long for the reply, tried under the library as it ships: its
// optimised code and the test build's meet the host dialog's mishandling of long names differently.
#include "hvml/file_dialogs.h"

#include <windows.h>

#include <commdlg.h>
#include <dlgs.h>

#include <string>

#include "harness/host_window.h"
#include "harness/temp_files.h"

namespace hvml {
namespace {

/// Types a name into the dialog once it shows, and presses OK: a full path, or a name in the dialog's folder, so
/// long that the path has the length asked for.
struct Typist {
  Typist(bool full, size_t length) {
    absolute = full;
    pathLength = length;
    SetTimer(nullptr, 0, 50, Act);
  }

  static void CALLBACK Act(HWND, UINT, UINT_PTR timer, DWORD) {
    const HWND dialog = FindWindowA("#32770", nullptr);
    if (!IsWindowVisible(dialog)) return;
    KillTimer(nullptr, timer);
    char folder[MAX_PATH] = {};
    SendMessageA(dialog, CDM_GETFOLDERPATH, sizeof folder, reinterpret_cast<LPARAM>(folder));
    std::string start = absolute ? "C:\\" : folder;
    if (!start.ends_with('\\')) start += '\\';
    path = start + std::string(pathLength - start.size() - 4, 'n') + ".mov";
    SetDlgItemTextA(dialog, edt1, (absolute ? path : path.substr(start.size())).c_str());
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  }

  static inline bool absolute;
  static inline size_t pathLength;
  static inline std::string path;
};

enum class Ask { kSaveSimple, kSaveBasic, kOpenHooked };

TEST_CASE_FIXTURE(Started, "long-names" * doctest::skip()) {
  const struct {
    Ask ask;
    bool absolute;
    size_t length;
    bool kept;
  } cases[] = {
      // Names that do not fit, with paths longer than Windows allows too.
      {Ask::kSaveSimple, true, 273, false},
      {Ask::kSaveSimple, false, 300, false},
      {Ask::kSaveSimple, false, 256, false},
      {Ask::kSaveBasic, true, 273, false},
      {Ask::kOpenHooked, false, 300, false},
      // Those that fit the reply's 255 characters.
      {Ask::kSaveSimple, true, 255, true},
      {Ask::kSaveSimple, false, 255, true},
  };
  for (const auto& [ask, absolute, length, kept] : cases) {
    CAPTURE(static_cast<int>(ask));
    CAPTURE(absolute);
    CAPTURE(length);
    FileDialogReply reply;
    LegacyFileDialogReply legacy;
    std::memset(&reply, 0x5A, sizeof reply);
    std::memset(&legacy, 0x5A, sizeof legacy);
    const Typist typist(absolute, length);
    switch (ask) {
      case Ask::kSaveSimple: AskFileToSaveSimple(nullptr, nullptr, &reply); break;
      case Ask::kSaveBasic: AskFileToSaveBasic({}, nullptr, nullptr, 0, &legacy); break;
      case Ask::kOpenHooked: AskFileToOpenHooked({}, nullptr, nullptr, 0, nullptr, nullptr, &legacy, 0, nullptr); break;
    }
    const FileDialogReply clearedReply = {};
    const LegacyFileDialogReply clearedLegacy = {};
    if (kept) {
      CHECK(reply.good == 1);
      CHECK(reply.file.name.View() == Typist::path);
    } else if (ask == Ask::kSaveSimple) {
      CHECK(std::memcmp(&reply, &clearedReply, sizeof reply) == 0);
    } else {
      CHECK(std::memcmp(&legacy, &clearedLegacy, sizeof legacy) == 0);
    }
  }
}

/// Where this program lies.
std::string ProgramPath() {
  char path[MAX_PATH];
  return {path, GetModuleFileNameA(nullptr, path, sizeof path)};
}

TEST_CASE_FIXTURE(TempFolder, "a name too long for the reply is refused, under the library as it ships") {
  // This program, beside the shipping library when there is one, and else beside the test build's.
  const std::string program = ProgramPath();
  const std::string bin = program.substr(0, program.rfind('\\'));
  const std::string shipped = bin + "\\..\\..\\dist\\hvml.dll";
  const bool ships = GetFileAttributesA(shipped.c_str()) != INVALID_FILE_ATTRIBUTES;
  if (!ships) MESSAGE("The library as it ships is not built; this runs the test build's.");
  const std::string copy = FolderPath() + "\\names.exe";
  REQUIRE(CopyFileA(program.c_str(), copy.c_str(), false));
  REQUIRE(
      CopyFileA(ships ? shipped.c_str() : (bin + "\\hvml.dll").c_str(), (FolderPath() + "\\hvml.dll").c_str(), false));

  std::string commandLine = "names -m -nv -ns -tc=long-names";
  STARTUPINFOA startup = {.cb = sizeof startup};
  PROCESS_INFORMATION child = {};
  REQUIRE(CreateProcessA(copy.c_str(), commandLine.data(), nullptr, nullptr, false, 0, nullptr, FolderPath().c_str(),
                         &startup, &child));
  DWORD outcome = STILL_ACTIVE;
  if (WaitForSingleObject(child.hProcess, 2 * kPatienceMilliseconds) == WAIT_OBJECT_0)
    GetExitCodeProcess(child.hProcess, &outcome);
  if (outcome == STILL_ACTIVE) TerminateProcess(child.hProcess, 1);
  WaitForSingleObject(child.hProcess, INFINITE);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  CHECK(outcome == 0);
}

}  // namespace
}  // namespace hvml
