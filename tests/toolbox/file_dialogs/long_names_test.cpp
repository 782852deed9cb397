// Names typed into the file dialogs that are too long for the reply, tried under the library as it ships: its
// optimised code and the test build's meet the host dialog's mishandling of long names differently.
#include "hvml/file_dialogs.h"

#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>
#include <dlgs.h>

#include <algorithm>
#include <string>
#include <vector>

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

/// Opens a folder in the dialog once it shows, and double-clicks a file there when the list shows it.
struct Picker {
  Picker(std::string_view in, std::string_view file) {
    folder = in;
    name = file;
    tries = 0;
    found = false;
    SetTimer(nullptr, 0, 50, Act);
  }

  static void CALLBACK Act(HWND, UINT, UINT_PTR timer, DWORD) {
    constexpr int kPatience = 100;
    const HWND dialog = FindWindowA("#32770", nullptr);
    if (!IsWindowVisible(dialog)) return;
    if (tries++ == 0) {
      SetDlgItemTextA(dialog, edt1, folder.c_str());
      PostMessageA(dialog, WM_COMMAND, IDOK, 0);
      return;
    }
    const HWND view = FindWindowExA(dialog, nullptr, "SHELLDLL_DefView", nullptr);
    const HWND list = view ? FindWindowExA(view, nullptr, "SysListView32", nullptr) : nullptr;
    LVFINDINFOA find = {.flags = LVFI_STRING, .psz = name.c_str()};
    const int item = list ? SendMessageA(list, LVM_FINDITEMA, -1, reinterpret_cast<LPARAM>(&find)) : -1;
    if (item < 0 && tries < kPatience) return;
    KillTimer(nullptr, timer);
    // A list that never shows the file is given up on.
    if (item < 0) return static_cast<void>(PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0));
    found = true;
    LVITEMA state = {.state = LVIS_SELECTED | LVIS_FOCUSED, .stateMask = LVIS_SELECTED | LVIS_FOCUSED};
    SendMessageA(list, LVM_SETITEMSTATE, item, reinterpret_cast<LPARAM>(&state));
    RECT place = {.left = LVIR_LABEL};
    SendMessageA(list, LVM_GETITEMRECT, item, reinterpret_cast<LPARAM>(&place));
    const LPARAM at = MAKELPARAM((place.left + place.right) / 2, (place.top + place.bottom) / 2);
    PostMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageA(list, WM_LBUTTONUP, 0, at);
    PostMessageA(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    PostMessageA(list, WM_LBUTTONUP, 0, at);
  }

  static inline std::string folder;
  static inline std::string name;
  static inline int tries;
  static inline bool found;
};

enum class Ask { kSaveSimple, kSaveBasic, kOpenHooked, kOpenCustom, kSaveHooked };

/// A reply with marked bytes after it, which nothing may write.
template <typename Reply>
struct Guarded {
  Guarded() { std::memset(this, kMark, sizeof *this); }
  bool Untouched() const {
    return std::ranges::all_of(after, [](uint8_t byte) { return byte == kMark; });
  }

  static constexpr uint8_t kMark = 0x5A;
  Reply reply;
  uint8_t after[256];
};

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
      {Ask::kOpenCustom, false, 300, false},
      {Ask::kSaveHooked, true, 273, false},
      // Those that fit the reply's 255 characters.
      {Ask::kSaveSimple, true, 255, true},
      {Ask::kSaveSimple, false, 255, true},
  };
  for (const auto& [ask, absolute, length, kept] : cases) {
    CAPTURE(static_cast<int>(ask));
    CAPTURE(absolute);
    CAPTURE(length);
    Guarded<FileDialogReply> guardedReply;
    Guarded<LegacyFileDialogReply> guardedLegacy;
    FileDialogReply& reply = guardedReply.reply;
    LegacyFileDialogReply& legacy = guardedLegacy.reply;
    const Typist typist(absolute, length);
    switch (ask) {
      case Ask::kSaveSimple: AskFileToSaveSimple(nullptr, nullptr, &reply); break;
      case Ask::kSaveBasic: AskFileToSaveBasic({}, nullptr, nullptr, 0, &legacy); break;
      case Ask::kOpenHooked: AskFileToOpenHooked({}, nullptr, nullptr, 0, nullptr, nullptr, &legacy, 0, nullptr); break;
      case Ask::kOpenCustom:
        AskFileToOpenCustom(nullptr, 0, nullptr, &reply, 0, {}, nullptr, nullptr, nullptr, nullptr, nullptr);
        break;
      case Ask::kSaveHooked: AskFileToSaveHooked({}, nullptr, nullptr, nullptr, &legacy, 0, nullptr); break;
    }
    const FileDialogReply clearedReply = {};
    const LegacyFileDialogReply clearedLegacy = {};
    if (kept) {
      CHECK(reply.good == 1);
      CHECK(reply.file.name.View() == Typist::path);
    } else if (ask == Ask::kSaveSimple || ask == Ask::kOpenCustom) {
      CHECK(std::memcmp(&reply, &clearedReply, sizeof reply) == 0);
    } else if (ask == Ask::kSaveHooked) {
      // Only the good byte of this reply is written when it is not.
      CHECK(legacy.good == 0);
    } else {
      CHECK(std::memcmp(&legacy, &clearedLegacy, sizeof legacy) == 0);
    }
    CHECK(guardedReply.Untouched());
    CHECK(guardedLegacy.Untouched());
  }
}

struct StartedInFolder : TempFolder, Started {};

TEST_CASE_FIXTURE(StartedInFolder, "long-names-listed" * doctest::skip()) {
  // A folder whose files' full paths are longer than the reply holds: one that Windows' own calls can make, and one
  // longer than a path may be.
  const std::string folder = FolderPath() + "\\" + std::string(200 - FolderPath().size() - 1, 'd');
  REQUIRE(folder.size() == 200);
  REQUIRE(CreateDirectoryA(folder.c_str(), nullptr));
  const std::string fits = std::string(258 - folder.size() - 1 - 4, 'f') + ".mov";
  const std::string longer = std::string(300 - folder.size() - 1 - 4, 'g') + ".mov";
  const std::wstring fitsPath(std::wstring(L"\\\\?\\") + std::wstring(folder.begin(), folder.end()) + L"\\" +
                              std::wstring(fits.begin(), fits.end()));
  const std::wstring longerPath =
      fitsPath.substr(0, fitsPath.rfind(L'\\') + 1) + std::wstring(longer.begin(), longer.end());
  std::vector<std::string> names;
  for (const auto& [name, path] : {std::pair{fits, fitsPath}, {longer, longerPath}}) {
    const HANDLE made = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    if (made == INVALID_HANDLE_VALUE) continue;
    CloseHandle(made);
    names.push_back(name);
  }
  REQUIRE(names.size() >= 1);
  if (names.size() == 1) MESSAGE("Wine made no file with a path longer than a path may be.");

  for (const std::string& name : names) {
    CAPTURE(name.size());
    Guarded<LegacyFileDialogReply> guarded;
    LegacyFileDialogReply& legacy = guarded.reply;
    const Picker picker(folder, name);
    AskFileToOpenHooked({}, nullptr, nullptr, 0, nullptr, nullptr, &legacy, 0, nullptr);
    CHECK(Picker::found);
    const LegacyFileDialogReply cleared = {};
    CHECK(std::memcmp(&legacy, &cleared, sizeof legacy) == 0);
    CHECK(guarded.Untouched());
  }
  for (const std::wstring& path : {fitsPath, longerPath}) DeleteFileW(path.c_str());
  RemoveDirectoryA(folder.c_str());
}

TEST_CASE_FIXTURE(TempFolder, "a name too long for the reply is refused, under the library as it ships") {
  const ChildProgram names("names -m -nv -ns -tc=long-names*", CopyBesideShippedLibrary(FolderPath(), "names"),
                           FolderPath().c_str());
  CHECK(names.ExitCode(2 * kPatienceMilliseconds) == 0);
}

}  // namespace
}  // namespace hvml
